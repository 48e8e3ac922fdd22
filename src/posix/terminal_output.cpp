#include "posix/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace configqx {

TerminalOutput::TerminalOutput(int fd) : fd_(fd) {
    // A file of our own of the same terminal, opened anew: its flags are
    // ours alone. Where it cannot be opened the given one serves, with
    // writes that may block.
    if (const char* name = ::ttyname(fd)) {
        int own = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (own >= 0) {
            fd_ = own;
            own_ = true;
        }
    }
    if (!own_) shared_flags_ = ::fcntl(fd_, F_GETFL);
}

TerminalOutput::~TerminalOutput() {
    if (own_) ::close(fd_);
}

TerminalOutput::Result TerminalOutput::write(std::string_view& data, int wake_fd) {
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Result::kGone;
        }
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return Result::kGone;
        }
        if (fds[1].revents & POLLIN) return Result::kWoken;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Result::kGone;
    }
    return Result::kWritten;
}

bool TerminalOutput::write_at_once(std::string_view data) {
    if (!own_ && (::fcntl(fd_, F_GETFL) & O_NONBLOCK) == 0) {
        // The shared file may block: try it only when it takes output now.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return data.empty();
    }
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void TerminalOutput::discard_unsent() {
    ::tcflush(fd_, TCOFLUSH);
}

void TerminalOutput::restart() {
    ::tcflow(fd_, TCOON);
}

void TerminalOutput::give_back() {
    if (shared_flags_ >= 0 && ::fcntl(fd_, F_GETFL) != shared_flags_) {
        ::fcntl(fd_, F_SETFL, shared_flags_);
    }
}

}  // namespace configqx
