/*
 * Checks whether the terminal can serve the program, reads its size and character set, and
 * switches it between its original and raw settings. RawMode's constructor only reads the settings
 * and prepares a raw copy; enter() applies that copy, and the suspend functions put the original
 * back. The flag active_ ties them together, so repeated calls and the destructor change nothing
 * twice.
 */
#include "posix/terminal_setup.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/cp437.h"
#include "console/screen_model.h"
#include "console/text_console.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

// TCSADRAIN lets output already written go out under the old settings before the new ones apply.
int set_attributes(int fd, const termios& settings, int when = TCSADRAIN) {
    return retry_on_eintr([&] { return ::tcsetattr(fd, when, &settings); });
}

}  // namespace

TerminalSize terminal_size(int fd) {
    winsize ws{};
    // A terminal that reports zero rows or columns counts as one of unknown size and gets the
    // model's own dimensions.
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

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = "";
    // The first non-empty value decides alone: LC_ALL "C" gives false even when LANG is
    // "en_US.UTF-8".
    for (const char* candidate : {lc_all, lc_ctype, lang}) {
        if (candidate != nullptr && *candidate != '\0') {
            name = candidate;
            break;
        }
    }
    // language_TERRITORY.charset@modifier; the character set is compared
    // as the C library does, without case and punctuation: UTF-8 is utf8.
    std::string_view charset(name);
    const auto dot = charset.find('.');
    if (dot == std::string_view::npos) return false;
    charset = charset.substr(dot + 1);
    charset = charset.substr(0, charset.find('@'));
    std::string_view want = "utf8";
    // "de_DE.UTF-8@euro" arrives here as "UTF-8" and uses up `want`; "utf" leaves "8" over and
    // "utf88" runs past its end, so both fail.
    for (char c : charset) {
        if (c == '-' || c == '_') continue;
        if (want.empty() || ascii_lower(c) != want.front()) return false;
        want.remove_prefix(1);
    }
    return want.empty();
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
    // With both at zero a read returns at once, even with no bytes; the waiting is left to poll.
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

// Draining could wait without end on a terminal that takes no output, so this changes the settings
// immediately. Clearing active_ also keeps the destructor from draining later.
void RawMode::suspend_at_once() {
    if (!active_) return;
    set_attributes(fd_, original_, TCSANOW);
    active_ = false;
}

void RawMode::resume() {
    enter();
}

}  // namespace configqx
