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

// The old file's name during DOS's two-rename replace: "~CQQXS.~~~" for
// QXS.BAT, the whole key name spelt in it so that a lone backup tells whose
// it is; an 8.3 name no launcher file, temporary file or user's file has.
std::string backup_name(const std::string& name);

// DOSBox's name for the second of two host files DOS would both call
// `name` (qxs.bat beside QXS.BAT): "QXS~1.BAT". Renaming the file away hands
// its name to the other.
std::string second_host_file_name(const std::string& name);

}  // namespace configqx
