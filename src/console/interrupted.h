#pragma once

namespace configqx {

// Thrown out of a key wait when a signal (on Windows: Ctrl-C, Ctrl-Break or
// the closing window) asks the program to end; the program then gives the
// console back and ends by it, writing nothing more: on POSIX it dies of
// the signal (a shell shows 128 + signal), elsewhere it exits with
// 128 + signal.
struct Interrupted {
    int signal;
};

}  // namespace configqx
