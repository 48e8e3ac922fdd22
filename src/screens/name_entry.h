#pragma once

#include <cstdint>
#include <string>

#include "console/text_console.h"
#include "options/launch_config.h"

namespace configqx {

// Key 1: lets the user type a new key combination name over row 5. A
// cancelled entry ("Q") keeps the name. The caller goes on to reload.
void enter_name(TextConsole& console, LaunchConfig& config, const std::string& fill_glyph,
                const std::string& erase_sequence);

// A one-line field editor of `max_length` cells at the cursor, written in
// the colour already set. Free cells show the first character of `fill`;
// `erase` is written to take the last typed character back. On return
// `result` holds the accepted text (capitals, digits and '-'), or "Q"
// when the user pressed Esc.
void edit_field(TextConsole& console, std::string& result, std::int16_t max_length,
                const std::string& fill, const std::string& erase);

}  // namespace configqx
