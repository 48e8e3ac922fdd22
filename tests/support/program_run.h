#pragma once

#include <string>
#include <vector>

#include "screens/control_loop.h"
#include "support/test_console.h"
#include "system_sys_calls.h"

namespace configqx::testing {

// One whole run of the program on the test console.
struct ProgramRun {
    TestConsole console;
    LaunchConfig config;
    int status = -1;
    bool ended = false;  // false: the script ran out while the program waited

    ProgramRun(std::vector<std::string> keys, SysCalls& sys) : console(std::move(keys)) {
        ControlLoop loop(console, sys);
        try {
            status = loop.run();
            ended = true;
        } catch (const ScriptExhausted&) {
        }
        config = loop.config();
    }
};

// Keys from a string, one character each.
inline std::vector<std::string> keys(const std::string& chars) {
    std::vector<std::string> out;
    for (char c : chars) out.emplace_back(1, c);
    return out;
}

}  // namespace configqx::testing
