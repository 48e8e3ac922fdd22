#pragma once

#include <stdexcept>

namespace configqx {

// The console cannot serve the program: one line for standard error, and
// the program ends as for any console it cannot use.
struct ConsoleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace configqx
