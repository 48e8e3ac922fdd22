#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/failure_report.h"
#include "launcher/link_walk.h"
#include "launcher/sys_calls.h"

namespace configqx {

// The ways a save writes its line, each at a place the link walk
// reached, in that place's open folder. All leave the file holding its old
// line or the new one complete. Each reads what it wrote back through a
// handle of its own, before and after the file has it under its name, and
// succeeds only when the file holds exactly the new line; else the old
// bytes (the whole old file, or its first 64 KB where it is longer) are
// put back and read back too, and the cause says the drive did not keep
// what was written. A write that takes fewer bytes than asked is a full
// disk. A failed save leaves no temporary file behind; one a killed save
// left is removed by a later save there.

enum class Replace { kDone, kFailed, kWriteInPlace };

// The atomic replace of the place's file, or its creation where the place
// has no status: a temporary file of temp_name() in the same folder is
// given the old file's owner, group and permission bits (these where the
// file system keeps them), written, synced and renamed over it; then the
// folder is synced. kWriteInPlace, with nothing changed, where the folder
// takes no new file or may not be read (so a rename in it could not be
// synced), or the owner or group cannot be given back. Where the walk
// followed no link, also removes the temporary files of killed saves from
// the folder.
Replace replace_atomically(SysCalls& sys, const FolderEntry& place, std::string_view line,
                           FirstCause& report);

// The write in place of the place's regular file, which keeps its owner,
// group, permission bits, attributes and every name it has: the line over
// the start of the file, cut to its length where the file is longer, and
// synced. Should the write fail part-way, the old bytes are put back and
// the file given its old length (never cut to the length it has).
bool write_in_place(SysCalls& sys, const FolderEntry& place, std::string_view line,
                    FirstCause& report);

// The replace where a rename cannot put one file in place of another (DOS):
// the line goes to a temporary file, which is synced and closed; the old
// file is renamed to its backup name (backup_name()) and the folder synced, the temporary
// file renamed to the file's name, then the backup is removed and the
// folder synced again. At every moment one of the two names holds a
// complete line: the file's, or, after a cut between the two renames, the
// backup's, which the next reload puts back (finish_interrupted_replace).
// A backup that a cut left beside the new file is removed by the next save.
// Also removes temporary files of killed saves from the folder. The new
// line is read back before the renames and under the file's name; one the
// drive did not keep is a failure with the old file under its name. Where
// the folder takes no new entry, or the new file no cluster, or a second
// host file of the name would take it (DOSBox), an old file is written in
// place instead.
bool replace_by_backup(SysCalls& sys, const FolderEntry& place, std::string_view line,
                       FirstCause& report);

// Where `name` is missing in `folder` but its backup is there (a regular
// file of backup_name(), which only replace_by_backup makes), a
// replace_by_backup was cut short between its two renames: the backup, the
// old file complete, gets the name back. Every other file is left alone.
// False, with errno set, when that fails.
bool finish_interrupted_replace(SysCalls& sys, int folder, const std::string& name);

}  // namespace configqx
