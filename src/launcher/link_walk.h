#pragma once

#include <optional>
#include <string>

#include "launcher/failure_report.h"
#include "launcher/file_handle.h"
#include "launcher/sys_calls.h"

namespace configqx {

// A name in an open folder: the file a save writes, or creates.
struct Place {
    Handle folder;
    std::string name;
    std::optional<FileStatus> status;  // of the name itself; none when nothing has it
    bool through_link = false;         // a link was followed on the way here
};

// Walks from the open folder `start` to what `name` leads to, one folder at
// a time, each opened from the last without following a link, with every
// symbolic link on the way (the last part or a folder before it, a link to
// a link) followed by reading what it names. What the save then does, it
// does in the folder the walk ends in: a folder changed for a link behind
// the walk's back is never followed. A link in a sticky folder that others
// may write is followed only when it belongs to the user or to the
// folder's owner, so that nobody can plant a link there, at any step, that
// makes the save overwrite a file elsewhere. A last part that names nothing
// (a link to a file not yet made) is a place without a status. Nothing,
// with the cause in `report`, when a step fails or is refused.
std::optional<Place> follow_links(SysCalls& sys, Handle start, const std::string& name,
                                  Report& report);

}  // namespace configqx
