#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launcher/sys_calls.h"

namespace configqx {

// DOS names know no letter case; they compare equal ignoring ASCII case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The entry that is the DOS file `name` in the current directory, with its
// status: `name` itself, else the first entry in byte order whose name
// equals it ignoring case. Nothing with errno set (ENOENT: there is none).
std::optional<std::string> find_dos_entry(SysCalls& sys, const std::string& name, FileStatus& st);

// A fresh random temporary name "~CQxxxxx.TMP": a valid DOS 8.3 name that no
// launcher file can have.
std::string temp_name();

// Whether `name`, in any letter case, has the pattern of temp_name().
bool is_temp_name(std::string_view name);

}  // namespace configqx
