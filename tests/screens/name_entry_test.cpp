#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::keys;
using testing::ProgramRun;
using testing::row_colours;
using testing::row_utf8;
using testing::TempDirectory;

std::string value(const ScreenModel& s, int row, int width = 33) {
    return s.row_text(row).substr(46, static_cast<std::size_t>(width));
}

TEST(NameEntry, OpensEightBlocksInBrownOverTheName) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1AB"), sys);
    const ScreenModel& s = run.console.screen();
    EXPECT_EQ(row_utf8(s, 5).substr(48, 2 + 6 * 3), "AB██████");
    EXPECT_EQ(row_colours(s, 5).substr(46, 8), "66666666");
    EXPECT_EQ(s.cursor_column(), 49);
}

TEST(NameEntry, IsModalCommandKeysAreTypedOrRefused) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1SQH2\r"), sys);  // no save, no quit, no help
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.config.key_name, "SQH2");
    EXPECT_EQ(dir.listing(), "");
    EXPECT_EQ(value(run.console.screen(), 5, 8), "SQH2    ");
    EXPECT_EQ(row_colours(run.console.screen(), 5).substr(46, 4), "BBBB");
}

TEST(NameEntry, ANewNameWithAFileLoadsItsSwitches) {
    TempDirectory dir;
    dir.write("QXA.BAT", "qx-terr a9\r\n");
    testing::SystemSysCalls sys;
    ProgramRun run(keys("6"
                        "1qxa\r"),
                   sys);
    EXPECT_EQ(run.config.key_name, "QXA");
    EXPECT_EQ(run.config.file_store, "a");
    EXPECT_EQ(run.config.graphics_printer, "9");
    EXPECT_EQ(run.config.screen_mode, "");  // the unsaved change is gone
    EXPECT_EQ(value(run.console.screen(), 6), "A:" + std::string(31, ' '));
}

TEST(NameEntry, ANewNameWithoutAFileKeepsTheOptionsAndSavesUnderIt) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b\r\n");
    testing::SystemSysCalls sys;
    ProgramRun run(keys("7"
                        "1new-1\r"
                        "S"),
                   sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(dir.read("NEW-1.BAT"), "qx-terr bd\r\n");
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b\r\n");
    const std::string message = "Saved new configuration for QX-TERRAnov in NEW-1.BAT";
    EXPECT_EQ(run.console.screen().row_text(1).substr(0, message.size()), message);
}

TEST(NameEntry, EscReloadsTheStoredFileOfTheUnchangedName) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr e\r\n");
    testing::SystemSysCalls sys;
    ProgramRun run(keys("6"
                        "2"
                        "1AB\x1b"),
                   sys);
    EXPECT_EQ(run.config.key_name, "QXS");
    EXPECT_EQ(run.config.screen_mode, "e");
    EXPECT_EQ(run.config.file_store, "");
    EXPECT_EQ(value(run.console.screen(), 5, 8), "QXS     ");
}

TEST(NameEntry, EscWithoutAFileKeepsTheOptionsShown) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("8"
                        "1\x1b"),
                   sys);
    EXPECT_EQ(run.config.printer_toggle, "p");
    EXPECT_EQ(value(run.console.screen(), 12), "ON" + std::string(31, ' '));
    // The menu step has redrawn the labels and the value column.
    EXPECT_EQ(row_utf8(run.console.screen(), 22).substr(3, 23), "             SELECT ONE");
}

TEST(NameEntry, AnEightCharacterNameFillsColumns47To54) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1abcdefgh\r"), sys);
    EXPECT_EQ(value(run.console.screen(), 5, 9), "ABCDEFGH ");
}

TEST(NameEntry, AnUnreadableFileOfTheNewNameIsADiskError) {
    TempDirectory dir;
    dir.write("BAD.BAT", "");
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1bad\r"), sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console.screen().row_text(23).substr(2, 10), "DISK ERROR");
}

}  // namespace
}  // namespace configqx
