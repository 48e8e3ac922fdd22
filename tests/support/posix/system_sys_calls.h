#pragma once

#include "posix/posix_sys_calls.h"

namespace configqx::testing {

// The file calls of the system the tests run on, for tests on real files.
// Each system has its own header of this name; the build picks one.
using SystemSysCalls = PosixSysCalls;

}  // namespace configqx::testing
