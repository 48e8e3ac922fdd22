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
// as save_launcher does: a link the save would not write through is a
// failure, and only a regular file is opened. On kFailed,
// `why` (when given) says what went wrong. DOS names know no letter case:
// when "<key_name>.BAT" itself is absent, the launcher file is the entry of
// the current directory whose name equals it ignoring ASCII case, the first
// of them in byte order ("QXS.bat" before "qxs.bat") when there are
// several. Saving uses it too, so a save never puts a second file beside a
// case variant; a new file gets the upper-case name.
ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

// Writes the one-line file the codes give as the launcher file of
// config.key_name, keeping its owner, group, other names and, where the
// file system keeps them, permission bits. It takes one of the ways of
// save_ways.h: the atomic replace, or the write in place where a replace
// cannot keep what the user has (the folder takes no new file or may not be
// read to sync it, the file has more than one name, an access control list
// or extended attributes, or its owner or group cannot be given to a new
// file) or where the system says the folder has no room for a new file.
// While it runs, other programs' saves in that folder wait (up to two
// seconds; then theirs fails, saying another program is saving).
// False on any failure, with `why` (when given) saying what went wrong and
// no temporary file left; the file then holds its old line, or the new one
// complete when only a sync after the new line was in place failed (the
// new line may then not survive a crash, so that is a failure too).
// A symbolic link of the user's own or root's is written through; one of
// anyone else's, wherever it is on the way to the file, is a failure, and
// so is a link whose text ends in '/'. A file without any write bit is
// read-only for every user.
bool save_launcher(const LaunchConfig& config, SysCalls& sys, FileFailure* why = nullptr);

}  // namespace configqx
