#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace configqx {

// The errno name the save code knows for a system error (EIO for one it
// has no name for).
int errno_of(DWORD error);

// The system error that stands for an errno value the save code set itself,
// or 0 for none.
DWORD windows_error_of(int posix_error);

// A system error on one line, without a full stop, in the words Windows
// users know: ours for the usual causes of a failed save (the file is in
// use by another program, the volume is write-protected), else the
// system's own message, in its own language.
std::string windows_words(DWORD error);

}  // namespace configqx
