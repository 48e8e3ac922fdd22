#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/sys_calls.h"

namespace configqx {

// DOS names know no letter case; they compare equal ignoring ASCII case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The entry that is the DOS file `name` in the open folder `folder`, with
// the status of the entry itself: of the entries whose name equals it
// ignoring case (as the folder spells them), the first in byte order that
// is a regular file or a link to one; where none is, the first link to
// nothing; else the first of any kind. Nothing with errno set (ENOENT:
// there is none).
std::optional<std::string> find_dos_entry(SysCalls& sys, int folder, const std::string& name,
                                          FileStatus& st);

// A fresh random temporary name "~CQxxxxx.TMP": a valid DOS 8.3 name that no
// launcher file can have.
std::string temp_name(SysCalls& sys);

// The pattern of temp_name() as DOS searches a folder for it: "~CQ?????.TMP".
std::string temp_name_pattern();

// Whether `name` is spelt as temp_name() spells its names: upper case, of
// its own characters.
bool is_temp_name(std::string_view name);

// The name the launcher file `name` ("QXS.BAT") has while DOS's two-rename
// replace runs: "~CQQXS.~~~". It spells the whole key name, its first five
// characters after "~CQ" and the rest in the extension, so that the start
// knows whose backup a lone one is; a valid 8.3 name that is neither a
// launcher file's nor a temporary file's, nor any file of the user's.
std::string backup_name(const std::string& name);

// The name DOSBox gives the second of two host files that DOS would both
// call `name` (qxs.bat beside QXS.BAT): "QXS~1.BAT". Where it is there,
// renaming the file away hands its name to the other one.
std::string second_host_file_name(const std::string& name);

}  // namespace configqx
