#pragma once

#include <string>

namespace configqx {

// Why the launcher file could not be read or written, for the line the
// program prints after the screen is gone.
struct FileFailure {
    enum class Action { kRead, kWrite };
    Action action = Action::kRead;
    std::string file;   // the name in the current directory
    std::string cause;  // such as "Read-only file system"
};

}  // namespace configqx
