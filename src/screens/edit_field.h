#pragma once

#include <cstdint>
#include <string>

#include "console/text_console.h"

namespace configqx {

// A one-line field editor of `max_length` cells at the cursor, written in
// the colour already set. Free cells show the first character of `fill`;
// `erase` is written to take the last typed character back. On return
// `result` holds the accepted text (capitals, digits and '-'), or "Q"
// when the user pressed Esc.
void edit_field(TextConsole& console, std::string& result, std::int16_t max_length,
                const std::string& fill, const std::string& erase);

}  // namespace configqx
