#pragma once

namespace configqx::dos {

// Ends the program with `status` as its ERRORLEVEL, the speaker off.
[[noreturn]] void exit_program(int status);

// Ends the program on a fault of its own, with one line on standard error
// and the status of an internal error.
[[noreturn]] void fatal(const char* what);

}  // namespace configqx::dos
