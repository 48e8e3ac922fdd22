#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/failure_report.h"
#include "launcher/link_walk.h"
#include "launcher/sys_calls.h"

namespace configqx {

// The ways a save writes its line into the open folder of a place the link
// walk reached. Each leaves the old line or the whole new one: what it wrote
// is read back through a handle of its own, and where the drive did not keep
// it the old bytes go back (up to 64 KB of them, 512 on DOS). A failed save
// leaves no temporary file; those of killed saves go at a later save.

enum class Replace { kDone, kFailed, kWriteInPlace };

// A temporary file in the folder, given the old file's owner, group and
// mode, written, synced and renamed over it (the file made where there was
// none). kWriteInPlace, nothing changed, where the folder takes no new file
// or no second copy, cannot be read to sync the rename, or the owner cannot
// be given back.
Replace replace_atomically(SysCalls& sys, const FolderEntry& place, std::string_view line,
                           FirstCause& report);

// The line over the start of the existing regular file, which so keeps its
// owner, mode, attributes and other names; cut to the line where longer.
// Should it fail part-way or not be kept, the old bytes and length go back.
bool write_in_place(SysCalls& sys, const FolderEntry& place, std::string_view line,
                    FirstCause& report);

// DOS, whose rename never replaces a file: old file to backup_name(), the
// folder synced, the temporary file to the name, the folder synced, backup
// removed. A cut between the renames leaves the old file whole as the
// backup, which finish_interrupted_replace puts back; one left beside a new
// file goes at the next save. Written in place where the folder takes no
// entry, the disk no cluster, or a second host file of the name (DOSBox)
// would take the name.
bool replace_by_backup(SysCalls& sys, const FolderEntry& place, std::string_view line,
                       FirstCause& report);

// Gives a lone regular backup of `name` its name back, as a cut
// replace_by_backup left it; leaves all else alone. False, errno set, on failure.
bool finish_interrupted_replace(SysCalls& sys, int folder, const std::string& name);

}  // namespace configqx
