#pragma once

#include <string>

#include "console/text_console.h"
#include "options/launch_config.h"

namespace configqx {

// Key 1: lets the user type a new key combination name over row 5. A
// cancelled entry ("Q") keeps the name. The caller goes on to reload.
void enter_name(TextConsole& console, LaunchConfig& config, const std::string& fill_glyph,
                const std::string& erase_sequence);

}  // namespace configqx
