#pragma once

#include <optional>
#include <string>

namespace configqx {

// Names cross the program as UTF-8 and the system's calls as UTF-16.
std::wstring utf16_of(const std::string& utf8);
std::string utf8_of(const std::wstring& utf16);

// The name the system's file calls are given for `path`: as it is, unless
// it makes, resolved against the current folder, a name of MAX_PATH or more
// characters; then that whole name as a "\\?\" name (with '\' between its
// parts), which the system takes at any length, as a long-path-aware
// program may stand in so deep a folder.
std::wstring system_path(const std::string& path);

// Why the program must not work in its current folder, in one line for
// standard error, or nothing when it may. A program whose start folder
// cannot be opened (Wine's answer to one deeper than MAX_PATH) is started
// in the Windows folder instead; no launcher file belongs there.
std::optional<std::string> current_folder_problem();

}  // namespace configqx
