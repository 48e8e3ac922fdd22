#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace configqx {

// The device Windows opens for `name` (the last part of a path) instead of
// a file, in capitals, or nothing for a file's name. Windows takes CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9 (also with the superscript digits
// 1 to 3), CONIN$ and CONOUT$ for devices in any letter case, with any
// extension, and after it strips dots, blanks and a colon from the end: so
// "com1.bat", "NUL.txt.bak" and "CON. " are devices.
std::optional<std::string> device_of_name(std::string_view name);

}  // namespace configqx
