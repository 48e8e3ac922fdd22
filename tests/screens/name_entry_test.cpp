/*
 * Checks the entry of a key name at two levels. The EditField tests call edit_field on a bare
 * console, where a script that does not finish the entry ends in ScriptExhausted and so shows the
 * field while it still waits. The NameEntry tests run the whole program, open the field with key 1
 * and check what the finished name does to the options, the files and the screen. Their temporary
 * directory must exist before the run, because the program looks there for the file of the name.
 */
#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/test_console.h"

namespace configqx {
namespace {

using testing::keys;
using testing::ProgramRun;
using testing::row_colours;
using testing::row_utf8;
using testing::TempDirectory;

const std::string kFill = "\xdb";
// Steps left, draws a block and steps left again. After AB typed from column 47 the cursor is at
// 49; it goes to 48, the block moves it back to 49, and the last step leaves it at 48.
const std::string kErase = "\x1d\xdb\x1d";
// Keys without a character are two bytes, a zero and the scan code. The brace form keeps the zero;
// a string built from a plain literal would end at it.
const std::string kUp{'\0', 72};
const std::string kF1{'\0', 59};
const std::string kDelete{'\0', 83};

struct Outcome {
    std::string result;
    std::string field;  // row 5, columns 47 to 54, as UTF-8
    std::size_t tones;
    bool returned;
    int cursor_column;
};

// Runs one script in the eight cells from row 5, column 47. The result starts as "stale", so a
// field that added to the old text instead of replacing it would be noticed.
Outcome edit(const std::vector<std::string>& script) {
    TestConsole console(script);
    console.move_cursor(5, 47);
    console.set_foreground(6);
    std::string result = "stale";
    bool returned = true;
    try {
        edit_field(console, result, 8, kFill, kErase);
    } catch (const ScriptExhausted&) {
        returned = false;
    }
    EXPECT_EQ(console.tones().size(), static_cast<std::size_t>(console.after_tone_requests()));
    for (const Tone& t : console.tones()) {
        EXPECT_EQ(t.frequency_hz, 1000);
        EXPECT_EQ(t.duration_ticks, 1.0);
    }
    std::string row = row_utf8(console.screen(), 5);
    // Eight cells, each a byte or a three-byte block.
    std::string field;
    for (int col = 47; col <= 54; ++col) {
        unsigned char ch = console.screen().at(5, col).ch;
        field += ch == 219 ? "█" : std::string(1, static_cast<char>(ch));
    }
    return {result, field, console.tones().size(), returned, console.cursor_column()};
}

// Letters, digits and the hyphen are taken, letters as capitals; other characters sound one tone
// each and leave the field alone. In the full field case ABCDEFGH fills the eight cells, so 1, 2,
// x and the hyphen sound four tones. Enter turns the unused blocks into blanks, but on an empty
// field it only sounds. Esc returns Q, the same result as a typed Q, and leaves the blocks
// standing.
TEST(EditField, TableOfKeyScripts) {
    const struct {
        const char* name;
        std::vector<std::string> script;
        const char* result;
        const char* field;
        std::size_t tones;
        bool returned;
    } cases[] = {
        {"enter on empty field", keys("\r"), "", "████████", 1, false},
        {"backspace on empty field", keys("\x08"), "", "████████", 1, false},
        {"lower case to capitals", keys("abc\r"), "ABC", "ABC     ", 0, true},
        {"punctuation sounds", keys(" ._/!*A\r"), "A", "A       ", 6, true},
        {"control and high characters", keys("\t\x01\x80\xff") + keys("B\r"), "B", "B       ", 4,
         true},
        {"full field", keys("ABCDEFGH12x-\r"), "ABCDEFGH", "ABCDEFGH", 4, true},
        {"full field still takes backspace", keys("ABCDEFGH\x08Z\r"), "ABCDEFGZ", "ABCDEFGZ", 0,
         true},
        {"backspace after typing", keys("AB\x08"), "A", "A███████", 0, false},
        {"esc on empty field", keys("\x1b"), "Q", "████████", 0, true},
        {"esc on full field", keys("ABCDEFGH\x1b"), "Q", "ABCDEFGH", 0, true},
        {"esc keeps what was typed on screen", keys("XY\x1b"), "Q", "XY██████", 0, true},
        {"Q and enter", keys("Q\r"), "Q", "Q       ", 0, true},
        {"q and enter", keys("q\r"), "Q", "Q       ", 0, true},
        {"QQ", keys("QQ\r"), "QQ", "QQ      ", 0, true},
        {"Q1", keys("q1\r"), "Q1", "Q1      ", 0, true},
        {"digits and hyphen", keys("1-2\r"), "1-2", "1-2     ", 0, true},
        {"lone hyphen", keys("-\r"), "-", "-       ", 0, true},
        {"cursor and function keys", std::vector<std::string>{kUp, kF1, kDelete} + keys("K\r"), "K",
         "K       ", 3, true},
        // A key without a character is no letter, not even the one its scan
        // code spells (Delete's is 'S').
        {"delete on a typed name", keys("AB") + std::vector<std::string>{kDelete} + keys("C\r"),
         "ABC", "ABC     ", 1, true},
        {"the default name typed", keys("QXS\r"), "QXS", "QXS     ", 0, true},
        {"the default name typed small", keys("qxs\r"), "QXS", "QXS     ", 0, true},
        {"function key on a full field",
         keys("ABCDEFGH") + std::vector<std::string>{kUp} + keys("\r"), "ABCDEFGH", "ABCDEFGH", 1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = edit(c.script);
        EXPECT_EQ(o.returned, c.returned);
        // Without a return the result is not compared; only the field and the tones count then.
        if (c.returned) {
            EXPECT_EQ(o.result, c.result);
        }
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(o.tones, c.tones);
    }
}

TEST(EditField, CursorWaitsOnTheCellWhereTheNextCharacterGoes) {
    // No Enter follows, so the exception leaves the cursor where the field was waiting.
    TestConsole console(keys("AB\x08"));
    console.move_cursor(5, 47);
    std::string result;
    try {
        edit_field(console, result, 8, kFill, kErase);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(console.cursor_row(), 5);
    EXPECT_EQ(console.cursor_column(), 48);  // on the block that came back
}

TEST(EditField, EnterEndsTheLineAfterBlankingTheRestOfTheField) {
    TestConsole console(keys("AB\r"));
    console.move_cursor(5, 47);
    console.set_foreground(6);
    std::string result;
    edit_field(console, result, 8, kFill, kErase);
    // Enter finishes with a line end, which takes the cursor from row 5 to the start of row 6.
    EXPECT_EQ(console.cursor_row(), 6);
    EXPECT_EQ(console.cursor_column(), 1);
    EXPECT_EQ(row_colours(console.screen(), 5).substr(46, 2), "66");
}

TEST(EditField, FillsWithTheFirstCharacterOfFillAndHonoursMaxLength) {
    TestConsole console(keys("x\r"));
    console.move_cursor(2, 10);
    std::string result;
    // Drawing both characters of the fill would cover six cells and leave a mark in the fourth
    // cell checked below, which lies beyond the field's columns 10 to 12.
    edit_field(console, result, 3, "._", "\x1d.\x1d");
    EXPECT_EQ(result, "X");
    EXPECT_EQ(row_utf8(console.screen(), 2).substr(9, 4), "X   ");
}

// row_text has one character for each cell, so offset 46 is column 47 whatever the frame is drawn
// with.
std::string value(const ScreenModel& s, int row, int width = 33) {
    return s.row_text(row).substr(46, static_cast<std::size_t>(width));
}

TEST(NameEntry, OpensEightBlocksInBrownOverTheName) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1AB"), sys);
    const ScreenModel& s = run.console.screen();
    // In UTF-8 the frame's bar at column 1 takes three bytes, so column 47 starts at byte 48; each
    // block takes three bytes as well.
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
    // The accepted name is redrawn in colour B, where typing used 6.
    EXPECT_EQ(row_colours(run.console.screen(), 5).substr(46, 4), "BBBB");
}

TEST(NameEntry, ANewNameWithAFileLoadsItsSwitches) {
    TempDirectory dir;
    dir.write("QXA.BAT", "qx-terr a9\r\n");
    testing::SystemSysCalls sys;
    // The 6 sets a screen mode that is never saved. Loading QXA.BAT has to reset the options its
    // line does not name, not just set the a and the 9.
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
    // The b came from QXS.BAT and the d from the 7; with no NEW-1.BAT to load, both are carried
    // over to the new name.
    EXPECT_EQ(dir.read("NEW-1.BAT"), "qx-terr bd\r\n");
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b\r\n");
    const std::string message = "Saved new configuration for QX-TERRAnov in NEW-1.BAT";
    EXPECT_EQ(run.console.screen().row_text(1).substr(0, message.size()), message);
}

TEST(NameEntry, EscReloadsTheStoredFileOfTheUnchangedName) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr e\r\n");
    testing::SystemSysCalls sys;
    // From the stored e, the 6 clears the screen mode and the 2 changes the storage. Esc drops the
    // typed AB, and reading QXS.BAT again undoes both changes.
    ProgramRun run(keys("6"
                        "2"
                        "1AB\x1b"),
                   sys);
    // edit_field returns Q on Esc, yet Q does not become the name.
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
    // The ninth cell, column 55, must stay blank.
    EXPECT_EQ(value(run.console.screen(), 5, 9), "ABCDEFGH ");
}

TEST(NameEntry, AnUnreadableFileOfTheNewNameIsADiskError) {
    TempDirectory dir;
    // The name is typed in small letters, but the field makes capitals, so this is the file it
    // leads to.
    dir.write("BAD.BAT", "");
    testing::SystemSysCalls sys;
    ProgramRun run(keys("1bad\r"), sys);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console.screen().row_text(23).substr(2, 10), "DISK ERROR");
}

}  // namespace
}  // namespace configqx
