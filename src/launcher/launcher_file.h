#pragma once

#include <optional>
#include <string>

#include "launcher/failure_report.h"
#include "launcher/sys_calls.h"
#include "options/launch_config.h"

namespace configqx {

enum class ReloadOutcome {
    kLoaded,   // the first line was read and every code set from it
    kMissing,  // no launcher file of that name: the codes are untouched
    kFailed,   // any other failure: the error route ends the program
};

// "<key_name>.BAT", or nothing when the name is not 1 to 8 characters of
// A-Z, 0-9 and '-' (so no name can reach outside the current directory).
std::optional<std::string> launcher_file_name(const std::string& key_name);

// Reads the launcher file of config.key_name into the codes, by the walk a
// save takes (a link it would not write through fails; only a regular file
// is opened), the name found in any letter case (find_dos_entry). On
// kFailed, `why` says why.
ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

// Writes the launcher line of `config` by a way of save_ways.h, after up to
// two seconds' wait for another program's save there: the atomic replace
// (by a backup on DOS), or the write in place where that would lose the
// file's owner, group, other names or attributes, or cannot be made. False,
// `why` saying why, with the old line kept (the new one where only a sync
// after it failed). Links are followed as link_walk.h allows, not one whose
// text ends in '/'; a file without any write bit is read-only for everyone.
bool save_launcher(const LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

}  // namespace configqx
