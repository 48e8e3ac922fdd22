#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace configqx {

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::string error;  // for kUsageError: one line naming the argument
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// The text of --help, and of --version, which names where the licence is
// (the system's licence_place()).
std::string usage_text();
std::string version_text(std::string_view licence_place);

}  // namespace configqx
