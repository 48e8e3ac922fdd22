#include "posix/terminal_setup.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/screen_model.h"
#include "console/text_console.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

int set_attributes(int fd, const termios& settings, int when = TCSADRAIN) {
    return retry_on_eintr([&] { return ::tcsetattr(fd, when, &settings); });
}

}  // namespace

TerminalSize terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        return {ScreenModel::kRows, ScreenModel::kColumns};
    }
    return {ws.ws_row, ws.ws_col};
}

std::optional<std::string> terminal_problem(int in_fd, int out_fd, const char* term) {
    if (!::isatty(in_fd) || !::isatty(out_fd)) {
        return "configqx: standard input and output must be a terminal";
    }
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
        return "configqx: needs a full-screen terminal; TERM is unset or dumb";
    }
    TerminalSize size = terminal_size(out_fd);
    return size_problem(size.rows, size.columns);
}

RawMode::RawMode(int fd) : fd_(fd) {
    if (::tcgetattr(fd, &original_) != 0) {
        error_ = errno;
        return;
    }
    raw_ = original_;
    // Bytes as typed, one at a time; the signal keys stay (Ctrl-C, Ctrl-\,
    // Ctrl-Z). Output goes untouched: the renderer sends CR itself.
    raw_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_.c_cflag |= CS8;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw_.c_lflag |= ISIG;
    raw_.c_cc[VMIN] = 0;
    raw_.c_cc[VTIME] = 0;
    ok_ = true;
}

bool RawMode::enter() {
    if (!ok_) return false;
    if (active_) return true;
    if (set_attributes(fd_, raw_) != 0) {
        error_ = errno;
        return false;
    }
    active_ = true;
    return true;
}

RawMode::~RawMode() {
    suspend();
}

void RawMode::suspend() {
    if (!active_) return;
    set_attributes(fd_, original_);
    active_ = false;
}

void RawMode::suspend_at_once() {
    if (!active_) return;
    set_attributes(fd_, original_, TCSANOW);
    active_ = false;
}

void RawMode::resume() {
    enter();
}

}  // namespace configqx
