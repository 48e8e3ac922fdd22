// The whole program on the test console: after every key every code holds
// an allowed value, the name is 1 to 8 of A-Z 0-9 -, the frame and the
// title stand, no file stays open, and a file is written only by S, once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memory_sys_calls.h"
#include "options/launch_config.h"
#include "screens/control_loop.h"
#include "support/option_configs.h"
#include "support/test_console.h"
#include "version.h"

using namespace configqx;

namespace {

bool frame_intact(const ScreenModel& s) {
    const std::string title = std::string("Configure QX-TERRAnov, Version ") + kVersion;
    if (s.row_text(2).substr(22, title.size()) != title) return false;
    for (int col = 2; col <= 79; ++col) {
        if (s.at(1, col).ch != 205 || s.at(3, col).ch != 196 || s.at(24, col).ch != 205) {
            return false;
        }
    }
    for (int row = 2; row <= 23; ++row) {
        if (row != 3 && (s.at(row, 1).ch != 186 || s.at(row, 80).ch != 186)) return false;
    }
    return s.at(1, 1).ch == 201 && s.at(24, 80).ch == 188 && s.at(3, 80).ch == 182;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzing::MemorySysCalls sys;
    // The first byte may put a launcher file in place.
    if (data[0] & 1) sys.files["QXS.BAT"] = "qx-terr 2e";
    if (data[0] & 2) sys.files["QX.BAT"] = "qx-terr b19";
    if (data[0] & 4) sys.files["A.BAT"] = "";

    // Each byte a key; bytes from 0xF0 up give a key without a character.
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] >= 0xF0 && i + 1 < size) {
            keys.push_back(std::string{'\0', static_cast<char>(data[++i])});
        } else {
            keys.emplace_back(1, static_cast<char>(data[i]));
        }
    }

    TestConsole console(keys);
    bool started = false;
    console.on_key_read([&] {
        if (!started) return;
        // At the command wait the value column shows a configuration the
        // codes allow, under a valid name.
        const bool command_wait = console.screen().row_text(22).substr(14, 10) == "SELECT ONE" &&
                                  console.screen().cursor_row() == 23;
        if (command_wait && !testing::shown_config(console.screen())) std::abort();
        if (!frame_intact(console.screen())) std::abort();
        if (sys.has_open_files()) std::abort();
        if (sys.renames != 0) std::abort();  // nothing saved while the program runs
    });
    ControlLoop loop(console, sys);
    started = true;
    bool ended = false;
    try {
        loop.run();
        ended = true;
    } catch (const ScriptExhausted&) {
    }
    if (sys.has_open_files()) std::abort();
    if (sys.renames > 1 || sys.files_created > 1) std::abort();
    if (sys.renames == 1) {
        // Saved: the program ended right after an S.
        if (!ended || console.keys_read() == 0) std::abort();
        const std::string& key = keys[console.keys_read() - 1];
        if (key != "S" && key != "s") std::abort();
    }
    if (!ended && !frame_intact(console.screen())) std::abort();
    return 0;
}
