/*
 * Runs the whole program on a scripted keyboard and a modelled screen, then checks what the main
 * screen shows, which files appear and how the run ends. A test makes its temporary directory
 * first, since QXS.BAT is reached there by its bare name, and then passes the key script to
 * ProgramRun. When the constructor returns, the program has gone as far as the script takes it;
 * ended stays false if it still waits for a key. expect_screen compares the result with the start
 * screen read from the fixtures.
 */
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::cp437;
using testing::fixture_lines;
using testing::keys;
using testing::ProgramRun;
using testing::row_colours;
using testing::row_utf8;
using testing::TempDirectory;

// The screen after the first start, in text and in colours.
const std::vector<std::string> kStartScreen = fixture_lines("start_screen.txt");
const std::vector<std::string> kStartColours = fixture_lines("start_colours.txt");

// Compares rows 1 to 24 with the fixture, where row 1 is rows[0]; a null colours limits the check
// to the text. The ASSERT lines leave only this helper, so a calling test goes on after a wrong
// row count.
void expect_screen(const ScreenModel& s, const std::vector<std::string>& rows,
                   const std::vector<std::string>* colours) {
    ASSERT_EQ(rows.size(), 24u);
    ASSERT_TRUE(!colours || colours->size() == 24u);
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(row_utf8(s, row), rows[row - 1]) << "row " << row;
        if (colours) {
            EXPECT_EQ(row_colours(s, row), (*colours)[row - 1]) << "row " << row;
        }
    }
    // The fixture stops at row 24, so the bottom row is checked here.
    EXPECT_EQ(s.row_text(25), std::string(80, ' '));
}

TEST(MainScreen, FirstStartShowsTheFrameMenuAndDefaults) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run({}, sys);
    EXPECT_FALSE(run.ended);
    expect_screen(run.console.screen(), kStartScreen, &kStartColours);
    EXPECT_EQ(run.console.start_up_requests(), std::vector<int>{0});
    // The prompt's line end leaves the cursor at row 23, column 1.
    EXPECT_EQ(run.console.screen().cursor_row(), 23);
    EXPECT_EQ(run.console.screen().cursor_column(), 1);
}

TEST(MainScreen, QuitInEitherCaseClearsTheScreenInLightGrey) {
    for (const char* key : {"q", "Q"}) {
        TempDirectory dir;
        testing::SystemSysCalls sys;
        ProgramRun run(keys(key), sys);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0);
        const ScreenModel& s = run.console.screen();
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' '));
        EXPECT_EQ(s.cursor_row(), 1);
        EXPECT_EQ(s.cursor_column(), 1);
        EXPECT_EQ(testing::next_write_colour(s), 7);
        EXPECT_EQ(dir.listing(), "");
    }
}

TEST(MainScreen, KeysThatAreNoCommandChangeNothingAndSoundNothing) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    const std::vector<std::string> script = testing::no_command_key_texts('u');
    // A nearly empty script would leave the start screen as it was and pass for the wrong reason.
    ASSERT_GT(script.size(), 30u);
    ProgramRun run(script, sys);
    EXPECT_FALSE(run.ended);
    expect_screen(run.console.screen(), kStartScreen, &kStartColours);
    EXPECT_TRUE(run.console.tones().empty());
    // Shows that the program took every key and did not stop at an early one.
    EXPECT_EQ(run.console.keys_read(), script.size());
}

TEST(MainScreen, OptionKeysRewriteOnlyTheValueColumn) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    // Two presses of 2 step the storage to a, 5 picks the printer in row 9, and 9 turns row 13 on.
    // Offset 46 is column 47, and 33 cells reach column 79, just inside the frame.
    ProgramRun run(keys("2259"), sys);
    const ScreenModel& s = run.console.screen();
    EXPECT_EQ(s.row_text(6).substr(46, 33), "A:" + std::string(31, ' '));
    EXPECT_EQ(s.row_text(7).substr(46, 33), "A:" + std::string(31, ' '));
    EXPECT_EQ(s.row_text(8).substr(46, 33), "A:" + std::string(31, ' '));
    EXPECT_EQ(s.row_text(9).substr(46, 33), "9 pin Epson" + std::string(22, ' '));
    EXPECT_EQ(s.row_text(13).substr(46, 33), "ON" + std::string(31, ' '));
    EXPECT_EQ(run.config.file_store, "a");
    // Every row but the value column is as at start.
    for (int row : {1, 2, 3, 4, 5, 10, 11, 12, 14, 15, 16, 17, 18, 22, 23, 24}) {
        EXPECT_EQ(row_utf8(s, row), kStartScreen[row - 1]) << row;
    }
    // Going back to the default: the 29-wide text covers the 33-wide one.
    ProgramRun back(keys("22225599"), sys);
    expect_screen(back.console.screen(), kStartScreen, nullptr);
}

TEST(MainScreen, LowerCaseCommandsActAsCapitals) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun help(keys("h"), sys);
    EXPECT_NE(row_utf8(help.console.screen(), 4).find("HELP SCREEN #1"), std::string::npos);
    ProgramRun save(keys("6s"), sys);
    EXPECT_TRUE(save.ended);
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr e\r\n");
}

TEST(MainScreen, SaveWritesTheFileClearsAndConfirms) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("226S"), sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    // The two 2s give a and the 6 gives e; options still at their default add no letter.
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr ae\r\n");
    const ScreenModel& s = run.console.screen();
    const std::string message = "Saved new configuration for QX-TERRAnov in QXS.BAT";
    EXPECT_EQ(row_utf8(s, 1), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(row_colours(s, 1).substr(0, 5), "77777");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' '));
    EXPECT_EQ(s.cursor_row(), 2);
}

TEST(MainScreen, StartUpShowsTheSwitchesOfAnExistingFile) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b1p\r\n");
    testing::SystemSysCalls sys;
    ProgramRun run({}, sys);
    const ScreenModel& s = run.console.screen();
    EXPECT_EQ(s.row_text(6).substr(46, 33), "B:" + std::string(31, ' '));
    // The 1 gives rows 7 and 8 their own folders; without it they follow the drive of row 6, as
    // they do for a.
    EXPECT_EQ(s.row_text(7).substr(46, 33), "C:\\LEVEL3\\" + std::string(23, ' '));
    EXPECT_EQ(s.row_text(8).substr(46, 33), "C:\\ACAD\\" + std::string(25, ' '));
    EXPECT_EQ(s.row_text(12).substr(46, 33), "ON" + std::string(31, ' '));
    EXPECT_EQ(s.row_text(11).substr(46, 29), "OFF" + std::string(26, ' '));
}

TEST(MainScreen, DiskErrorAtStartStaysOverTheMainScreen) {
    TempDirectory dir;
    // An empty file is an error, while a missing one gives the defaults.
    dir.write("QXS.BAT", "");
    testing::SystemSysCalls sys;
    ProgramRun run({}, sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    const ScreenModel& s = run.console.screen();
    // The error comes before the first menu step: only the frame and the
    // title stand, with the message at row 23, column 3 in the colour set
    // last, the title's.
    EXPECT_EQ(row_utf8(s, 23), "║ DISK ERROR" + std::string(67, ' ') + "║");
    // Offset 2 is column 3, and the dot stands for the blank between the two words.
    EXPECT_EQ(row_colours(s, 23).substr(2, 10), "AAAA.AAAAA");
    EXPECT_EQ(row_utf8(s, 2), kStartScreen[1]);
    EXPECT_EQ(run.console.before_error_requests(), 1);
    EXPECT_EQ(dir.read("QXS.BAT"), "");
}

TEST(MainScreen, DiskErrorOnSaveKeepsTheMenuAndTheOldFile) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr a\r\n");
    // A read-only file can still be loaded at the start, so the error comes only at the save.
    ASSERT_EQ(::chmod("QXS.BAT", 0444), 0);
    testing::SystemSysCalls sys;
    ProgramRun run(keys("5S"), sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    const ScreenModel& s = run.console.screen();
    EXPECT_EQ(row_utf8(s, 23), "║ DISK ERROR" + std::string(67, ' ') + "║");
    // In the colour last set: the prompt's light green.
    EXPECT_EQ(row_colours(s, 23).substr(2, 10), "AAAA.AAAAA");
    // A menu row still stands, whereas a save that works clears the screen.
    EXPECT_EQ(row_utf8(s, 15), kStartScreen[14]);
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr a\r\n");
}

}  // namespace
}  // namespace configqx
