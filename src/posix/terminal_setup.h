#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace configqx {

struct TerminalSize {
    int rows;
    int columns;
};

// The terminal's size, or 80x25 when it does not tell.
TerminalSize terminal_size(int fd);

// Why the program cannot run on this terminal, in one line for standard
// error, or nothing when it can.
std::optional<std::string> terminal_problem(int in_fd, int out_fd, const char* term);

// Whether the locale that the environment names for characters is UTF-8:
// the first set of LC_ALL, LC_CTYPE and LANG, as setlocale() would pick
// it, has the character set UTF-8 after its dot ("C.UTF-8", "de_DE.utf8").
// Read from the name alone: loading the locale would bring its tables and
// half the C library into memory for this one answer.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Owns the terminal's settings while the program runs: keys one at a time,
// no echo, Enter as 13, the signal keys still working. Restores the exact
// settings it found on suspend() and in its destructor.
class RawMode {
  public:
    // Reads the terminal's settings; the terminal stays as it is until
    // enter(), so that whoever restores it on a crash knows them first.
    explicit RawMode(int fd);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Whether the settings could be read; if not, error() says why.
    bool ok() const { return ok_; }
    // Sets the terminal raw; false, with error() saying why, when it
    // refused.
    bool enter();
    int error() const { return error_; }
    // Restores the settings once what was written has reached the terminal.
    void suspend();
    // Restores them now, for a terminal that may take no more output.
    void suspend_at_once();
    void resume();
    const termios& original() const { return original_; }
    unsigned char erase_char() const { return original_.c_cc[VERASE]; }

  private:
    int fd_;
    termios original_{};
    termios raw_{};
    bool ok_ = false;
    int error_ = 0;
    bool active_ = false;
};

}  // namespace configqx
