#pragma once

#include <optional>
#include <string>

#include "launcher/failure_report.h"
#include "launcher/file_handle.h"
#include "launcher/sys_calls.h"

namespace configqx {

// A name in an open folder: the file a save writes, or creates.
struct FolderEntry {
    Handle folder;
    std::string name;
    std::optional<FileStatus> status;  // of the name itself; none when nothing has it
    bool through_link = false;         // a link was followed on the way here
    bool names_folder = false;         // by a link whose text ends in '/'
};

// Walks from the open folder `start` to what `name` leads to, one folder at
// a time, each opened from the last without following a link, with every
// symbolic link on the way (the last part or a folder before it, a link to
// a link) followed by reading what it names. What the save then does, it
// does in the folder the walk ends in: a folder changed for a link behind
// the walk's back is never followed. Only links of the user's own or
// root's are followed, at any step, so that nobody can plant a link that
// makes the save overwrite a file elsewhere or the reload show it. A last
// part that names nothing (a link to a file not yet made) is a place
// without a status. A link whose text ends in '/' names a folder: the
// place says so, and a file there is ENOTDIR, as the kernel has it.
// Nothing, with the cause in `report`, when a step fails or is refused.
std::optional<FolderEntry> follow_links(SysCalls& sys, Handle start, const std::string& name,
                                        FirstCause& report);

}  // namespace configqx
