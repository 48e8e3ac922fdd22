// Runs the program on the test console with the keys given and writes,
// for every screen it waits on, what the renderer sends for it and the
// screen itself, so that a real terminal can be shown the same bytes.
//
//   paint_dump DIR KEYS     -> DIR/NNN.paint (bytes), DIR/NNN.rows (UTF-8
//                              rows 1-24, then a colour mask per row, then
//                              the cursor's row and column)
#include <fstream>
#include <iostream>
#include <string>

#include "posix/posix_sys_calls.h"
#include "posix/renderer.h"
#include "screens/control_loop.h"
#include "support/screen_text.h"
#include "support/test_console.h"

using namespace configqx;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: paint_dump DIR KEYS\n";
        return 2;
    }
    const std::string dir = argv[1];
    TestConsole console;
    for (char c : std::string(argv[2])) console.add_keys({std::string(1, c)});
    const Cp437Glyphs glyphs(true);
    Renderer renderer(glyphs, 25);
    int step = 0;
    auto dump = [&] {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", step++);
        std::ofstream paint(dir + "/" + name + ".paint", std::ios::binary);
        paint << renderer.paint(console.screen(), false);
        std::ofstream rows(dir + "/" + name + ".rows", std::ios::binary);
        for (int r = 1; r <= 24; ++r) rows << testing::row_utf8(console.screen(), r) << '\n';
        for (int r = 1; r <= 24; ++r) rows << testing::row_colours(console.screen(), r) << '\n';
        rows << console.screen().cursor_row() << ' ' << console.screen().cursor_column() << '\n';
    };
    console.on_key_read(dump);
    PosixSysCalls sys;
    ControlLoop loop(console, sys);
    try {
        loop.run();
        dump();
    } catch (const ScriptExhausted&) {
    }
    return 0;
}
