#pragma once

#include <optional>
#include <string>

#include "config/launch_config.h"
#include "config/sys_calls.h"

namespace configqx {

enum class ReloadOutcome {
    kLoaded,   // the first line was read and all seven codes set from it
    kMissing,  // no launcher file of that name: the codes are untouched
    kFailed,   // any other failure: the error route ends the program
};

// "<key_name>.BAT", or nothing when the name is not 1 to 8 characters of
// A-Z, 0-9 and '-' (so no name can reach outside the current directory).
std::optional<std::string> launcher_file_name(const std::string& key_name);

// Reads the launcher file of config.key_name into the codes.
ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys);

// Replaces the launcher file of config.key_name with the one-line file the
// codes give. The old file is never lost: the new content goes to a
// temporary file that is renamed over it. False on any failure, with the
// old file as it was and no temporary file left.
bool save_launcher(const LaunchConfig& config, SysCalls& sys);

}  // namespace configqx
