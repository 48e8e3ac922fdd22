#include <unistd.h>

#include <cstdlib>

#include "platform.h"
#include "posix/posix_sys_calls.h"
#include "posix/signals.h"
#include "posix/terminal_console.h"
#include "posix/terminal_setup.h"
#include "posix/terminfo.h"
#include "posix/utf8_locale.h"

namespace configqx {
namespace {

TerminalConsole::Options terminal_options() {
    TerminalConsole::Options options;
    options.utf8 =
        locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    options.erases_in_colour = terminal_erases_in_colour();
    return options;
}

// A terminal and the POSIX file calls.
class PosixPlatform : public Platform {
  public:
    PosixPlatform() : console_(terminal_options()) {}
    // A signal that ended the program ends it here, once the terminal is
    // given back and the program's last words are written (the cause of a
    // DISK ERROR of a save the signal waited for): the program dies of it,
    // as its parent should see.
    ~PosixPlatform() override {
        console_.finish();
        if (console_.ending_signal() != 0) die_of_signal(console_.ending_signal());
    }
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;
    TextConsole& console() override { return console_; }
    SysCalls& files() override { return sys_; }
    void finish() override { console_.finish(); }

  private:
    TerminalConsole console_;
    PosixSysCalls sys_;
};

}  // namespace

std::optional<std::string> console_problem() {
    return terminal_problem(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"));
}

std::unique_ptr<Platform> open_platform() {
    return std::make_unique<PosixPlatform>();
}

}  // namespace configqx
