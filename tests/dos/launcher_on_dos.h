#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dos/dos_sys_calls.h"
#include "launcher/failure_report.h"
#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "options/launch_config.h"

namespace configqx::dos::testing {

// The reload and the save on fake DOS: the very ones the DOS build runs,
// as its file calls say that the files are DOS's own.
inline ReloadOutcome reload(DosSysCalls& sys, const std::string& name, FileFailure& why) {
    LaunchConfig config;
    config.key_name = name;
    return reload_launcher(config, sys, &why);
}

// The configuration whose line `line` is ("qx-terr " and its switches).
inline bool save(DosSysCalls& sys, const std::string& name, std::string_view line,
                 FileFailure& why) {
    LaunchConfig config;
    config.key_name = name;
    FirstLineScanner scanner;
    scanner.feed(line);
    scanner.apply_to(config);
    EXPECT_EQ(launcher_line(config), line);
    return save_launcher(config, sys, &why);
}

}  // namespace configqx::dos::testing
