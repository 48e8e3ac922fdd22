#pragma once

#include <optional>
#include <string>

#include "launcher/failure_report.h"
#include "launcher/sys_calls.h"

namespace configqx {

// The path of what `path` leads to, with every symbolic link on the way
// (the last part or a folder before it, a link to a link) replaced by what
// it names, so that nothing the save then does goes through a link. A link
// in a sticky folder that others may write is followed only when it
// belongs to the user or to the folder's owner, so that nobody can plant a
// link there, at any step, that makes the save overwrite a file elsewhere.
// Nothing, with the cause in `report`, when a step fails or is refused.
std::optional<std::string> follow_links(SysCalls& sys, const std::string& path, Report& report);

}  // namespace configqx
