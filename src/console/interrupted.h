#pragma once

namespace configqx {

// Thrown out of a key wait when a signal (on Windows: Ctrl-C, Ctrl-Break or
// the closing window) asks the program to end; the program then ends with
// status 128 + signal, writing nothing more.
struct Interrupted {
    int signal;
};

}  // namespace configqx
