#pragma once

#include <string>

#include "config/file_failure.h"
#include "console/text_console.h"

namespace configqx {

// Shows "DISK ERROR" over the main screen, in the colour last set. The
// caller ends the program; the message stays on the screen.
void show_disk_error(TextConsole& console);

// The line that says on standard error after the
// screen is restored which file failed and why, such as
// "configqx: cannot write QXS.BAT: Read-only file system".
std::string disk_error_line(const FileFailure& failure);

}  // namespace configqx
