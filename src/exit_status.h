#pragma once

namespace configqx {

// The exit statuses of the program, each defined here once.
inline constexpr int kSuccessStatus = 0;      // Quit, a save, --help, --version
inline constexpr int kDiskErrorStatus = 1;    // after the disk error message
inline constexpr int kWriteFailedStatus = 1;  // --help or --version could not be written
// A bad argument, or no terminal to run on or one that cannot be set up.
inline constexpr int kUsageStatus = 2;
// An unexpected exception: a fault of the program itself (EX_SOFTWARE).
inline constexpr int kInternalErrorStatus = 70;
// A signal that ends the program gives this plus the signal number, as a
// shell reports a process killed by it.
inline constexpr int kSignalStatusBase = 128;

}  // namespace configqx
