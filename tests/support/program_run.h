#pragma once

#include <string>
#include <vector>

#include "screens/control_loop.h"
#include "support/key_scripts.h"
#include "support/option_configs.h"
#include "support/test_console.h"
#include "system_sys_calls.h"

namespace configqx::testing {

// One whole run of the program on the test console.
struct ProgramRun {
    TestConsole console;
    LaunchConfig config;  // as the screen shows it at the end
    int status = -1;
    bool ended = false;  // false: the script ran out while the program waited

    ProgramRun(std::vector<std::string> keys, SysCalls& sys) : console(std::move(keys)) {
        ControlLoop loop(console, sys);
        try {
            status = loop.run();
            ended = true;
        } catch (const ScriptExhausted&) {
        }
        // What the main screen shows; a name no file can have where it shows
        // no configuration.
        if (auto shown = shown_config(console.screen())) {
            config = *shown;
        } else {
            config.key_name = "?";
        }
    }
};

}  // namespace configqx::testing
