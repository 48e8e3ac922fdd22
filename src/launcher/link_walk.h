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

// Walks from `start` to what `name` leads to, one folder opened from the
// last at a time, reading each link (chains too) rather than letting the
// system follow it, so that a folder swapped for a link meanwhile is never
// entered. Only the user's and root's links are followed: no one else can
// plant one that sends the save or the reload elsewhere. A link to nothing
// yet gives a place without status; one whose text ends in '/' only a
// folder (else ENOTDIR, as the kernel has it). Nothing, with the cause in
// `report`, on a failure.
std::optional<FolderEntry> follow_links(SysCalls& sys, Handle start, const std::string& name,
                                        FirstCause& report);

}  // namespace configqx
