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

// Reads the launcher file of config.key_name into the codes, walking to it
// as save_launcher does (a link the save would not write through fails;
// only a regular file is opened). The name is found in any letter case
// (find_dos_entry), the entry a save then writes. On kFailed, `why` says why.
ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

// Writes the launcher line of `config` by a way of save_ways.h: the atomic
// replace, or the write in place where a replace would lose the file's
// owner, group, names or attributes, or where the folder takes no new file,
// has no room for one or may not be read to sync it.
// Another program's save in the folder waits up to two seconds. False on
// any failure, `why` saying why and no temporary file left: the file holds
// its old line, or the new one when only a sync after it failed. A link is
// written through unless it is another user's (anywhere on the way) or its
// text ends in '/'; a file without any write bit is read-only for everyone.
bool save_launcher(const LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

}  // namespace configqx
