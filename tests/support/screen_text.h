#pragma once

#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace configqx::testing {

// Writes expected screens readably: the box-drawing characters and the
// full block as UTF-8 in the test, as code page 437 bytes on the screen.
std::string cp437(std::string_view utf8);
// A row of the screen as UTF-8, for readable failure messages.
std::string row_utf8(const ScreenModel& screen, int row);
// The colours of a row: a hex digit per written cell, '.' for a blank.
std::string row_colours(const ScreenModel& screen, int row);
// The colour the next write takes: that of a character written at the
// cursor (on a copy, so the screen is left as it is).
int next_write_colour(const ScreenModel& screen);

}  // namespace configqx::testing
