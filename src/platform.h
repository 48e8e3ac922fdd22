#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_console.h"
#include "launcher/sys_calls.h"

namespace configqx {

// The console and the file system of the system the program runs on. Each
// system's folder (posix/, windows/, dos/) implements what is declared here.
class Platform {
  public:
    virtual ~Platform() = default;
    virtual TextConsole& console() = 0;
    virtual SysCalls& files() = 0;
    // Paints the last changes and gives the console back as it was found,
    // what the program showed left in place. Runs once; the console's own
    // destructor gives it back should the program end without it.
    virtual void finish() = 0;
};

// Why the program cannot run on this console (or, where a system may start
// it in a folder that is not the user's, in this folder), in one line for
// standard error, or nothing when it can.
std::optional<std::string> console_problem();

// Takes over the console; call only when console_problem() found none.
// Throws ConsoleError when the console cannot be set up after all.
std::unique_ptr<Platform> open_platform();

// Where the licence the program comes with is, for --version: a file the
// install put beside the program, or where the package keeps it.
std::string licence_place();

// Standard output and standard error, in the system's own calls
// (main.cpp writes through them).
enum class StandardStream { kOutput, kError };

// Writes all of `text` to the stream; false when that failed.
bool write_standard(StandardStream stream, std::string_view text);

// The system's own words for why the last write failed, on one line.
std::string last_write_failure();

}  // namespace configqx
