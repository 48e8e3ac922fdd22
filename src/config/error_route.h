#pragma once

#include "console/text_console.h"

namespace configqx {

// Exit status after the disk error message.
inline constexpr int kDiskErrorStatus = 1;

// Shows "DISK ERROR" over the main screen, in the colour last set. The
// caller ends the program; the message stays on the screen.
void show_disk_error(TextConsole& console);

}  // namespace configqx
