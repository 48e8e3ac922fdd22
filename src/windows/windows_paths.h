#pragma once

#include <optional>
#include <string>

namespace configqx {

// Names cross the program as UTF-8 and the system's calls as UTF-16.
std::string utf8_of(const std::wstring& utf16);

// Why the program must not work in its current folder, in one line for
// standard error, or nothing when it may. A program whose start folder
// cannot be opened (Wine's answer to one deeper than MAX_PATH) is started
// in the Windows folder instead; no launcher file belongs there.
std::optional<std::string> current_folder_problem();

}  // namespace configqx
