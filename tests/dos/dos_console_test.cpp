#include "dos/dos_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dos/dos_sys_calls.h"
#include "dos/fake_machine.h"
#include "screens/control_loop.h"

namespace configqx::dos {
namespace {

using testing::FakeMachine;

TEST(DosVideo, ColourTextIsKeptMonochromeHasItsBufferEverythingElseIsSetToMode3) {
    struct Case {
        std::uint8_t mode, columns, page, rows_minus_one;
        bool set;
        std::uint16_t segment;
    };
    const Case cases[] = {
        {3, 80, 0, 24, false, 0xB800},  // 80x25 colour text, as a VGA BIOS keeps it
        {3, 80, 0, 0, false, 0xB800},   // a CGA BIOS keeps no row count
        {2, 80, 0, 24, false, 0xB800},  // colour burst off: the same buffer
        {7, 80, 0, 0, false, 0xB000},   // the monochrome adapter
        {7, 80, 0, 24, false, 0xB000},   {1, 40, 0, 24, true, 0xB800},  // 40 columns
        {4, 40, 0, 24, true, 0xB800},                                   // CGA graphics
        {0x12, 80, 0, 29, true, 0xB800}, {3, 80, 0, 49, true, 0xB800},  // 50 rows
        {3, 80, 0, 42, true, 0xB800},                                   // 43 rows
        {3, 80, 1, 24, true, 0xB800},                                   // another page shown
        {7, 80, 0, 42, true, 0xB800},
    };
    for (const auto& c : cases) {
        const VideoChoice choice = choose_video(c.mode, c.columns, c.page, c.rows_minus_one);
        EXPECT_EQ(choice.set_colour_mode, c.set) << int(c.mode) << " " << int(c.rows_minus_one);
        EXPECT_EQ(choice.segment, c.segment) << int(c.mode);
    }
}

TEST(DosKeys, ACharacterIsItselfAKeyWithoutOneIsZeroAndItsScanCode) {
    EXPECT_EQ(key_text(0x1E61), "a");
    EXPECT_EQ(key_text(0x1C0D), "\r");
    EXPECT_EQ(key_text(0x011B), "\x1b");
    EXPECT_EQ(key_text(0x4800), std::string("\0\x48", 2));  // keypad Up
    EXPECT_EQ(key_text(0x48E0), std::string("\0\x48", 2));  // grey Up
    EXPECT_EQ(key_text(0x3B00), std::string("\0\x3B", 2));  // F1
    EXPECT_EQ(key_text(0x2D00), std::string("\0\x2D", 2));  // Alt-X
    EXPECT_EQ(key_text(0x0000), std::string("\0\0", 2));    // Ctrl-Break
    EXPECT_EQ(key_text(0x00E0), "\xE0");  // Alt and 224 typed: the character itself
    EXPECT_EQ(key_text(0x2E03), "\x03");  // Ctrl-C is a character, not an end
}

TEST(DosConsole, StartUpSetsMode3OnlyWhereTheModeIsNotUsable) {
    FakeMachine pc;
    pc.mode = 1;
    pc.columns = 40;
    {
        DosConsole console(pc);
        console.start_up(0);
        EXPECT_EQ(pc.modes_set, std::vector<std::uint8_t>{3});
    }
    FakeMachine colour;
    DosConsole console(colour);
    console.start_up(0);
    EXPECT_TRUE(colour.modes_set.empty());
}

TEST(DosConsole, PaintsOnlyTheCellsThatChangedAndMode7AtB000) {
    FakeMachine pc;
    pc.mode = 7;
    pc.rows_minus_one = 0;
    pc.keys = {0x1E61, 0x1F73};
    DosConsole console(pc);
    console.start_up(0);
    console.set_foreground(14);
    console.move_cursor(5, 47);
    console.put_text("QXS");
    EXPECT_EQ(console.wait_key(), 'a');
    ASSERT_TRUE(pc.buffers.count(0xB000));
    EXPECT_FALSE(pc.buffers.count(0xB800));
    EXPECT_EQ(pc.row_text(0xB000, 5).substr(46, 3), "QXS");
    EXPECT_EQ(pc.buffers[0xB000][4 * 80 + 46], 0x0E00 | 'Q');  // the colour is the attribute
    std::size_t first = 0;
    for (const auto& write : pc.cell_writes) first += write.count;
    EXPECT_EQ(first, 2000u);  // the first paint covers the screen

    pc.cell_writes.clear();
    console.move_cursor(5, 48);
    console.put_text("Y");
    EXPECT_EQ(console.wait_key(), 's');
    ASSERT_EQ(pc.cell_writes.size(), 1u);
    EXPECT_EQ(pc.cell_writes[0].cell, 4u * 80 + 47);
    EXPECT_EQ(pc.cell_writes[0].count, 1u);
}

TEST(DosConsole, KeysTypedAheadAreReadInOrderAndNothingFlushesThem) {
    FakeMachine pc;
    pc.keys = {0x0332, 0x0332, 0x0736, 0x48E0, 0x1071};  // 2 2 6 Up q
    DosConsole console(pc);
    console.start_up(0);
    EXPECT_EQ(console.wait_key(), '2');
    EXPECT_EQ(console.wait_key(), '2');
    EXPECT_EQ(console.poll_key(), "6");
    EXPECT_EQ(console.poll_key(), std::string("\0\x48", 2));
    EXPECT_EQ(console.wait_key(), 'q');
    EXPECT_FALSE(pc.read_without_key);
    for (std::uint8_t function : pc.keyboard_calls) {
        EXPECT_TRUE(function == 0x10 || function == 0x11) << int(function);
    }
}

TEST(DosConsole, AnOldBiosIsReadWithItsOwnFunctionsAndAPollEndsWithinATick) {
    FakeMachine pc;
    pc.enhanced_keyboard = false;
    DosConsole console(pc);
    console.start_up(0);
    EXPECT_EQ(console.poll_key(), "");  // no key: the poll gives up after its time
    pc.keys = {0x1F53};
    EXPECT_EQ(console.poll_key(), "S");
    for (std::uint8_t function : pc.keyboard_calls) {
        EXPECT_TRUE(function == 0x00 || function == 0x01) << int(function);
    }
    EXPECT_FALSE(pc.read_without_key);
}

TEST(DosConsole, TheCursorIsHiddenForACommandShownInTheFieldAndLeftBelowTheText) {
    FakeMachine pc;
    pc.cursor_shape = 0x0D0E;
    pc.keys = {0x1071, 0x1071};
    DosConsole console(pc);
    console.start_up(0);
    console.move_cursor(24, 1);
    console.put_text("=");
    console.move_cursor(23, 3);
    console.put_line("DISK ERROR");
    console.wait_key();
    EXPECT_EQ(pc.cursor_shape, 0x2000);
    console.move_cursor(5, 47);
    console.poll_key();
    EXPECT_EQ(pc.cursor_shape, 0x0D0E);
    EXPECT_EQ(pc.cursor_row, 4);
    EXPECT_EQ(pc.cursor_col, 46);
    console.wait_key();
    console.finish();
    // Row 24 is the lowest written: the prompt goes below it, the cursor
    // has its shape as found and the speaker is off.
    EXPECT_EQ(pc.cursor_row, 24);
    EXPECT_EQ(pc.cursor_col, 0);
    EXPECT_EQ(pc.cursor_shape, 0x0D0E);
    EXPECT_FALSE(pc.speaker_on());
}

TEST(DosConsole, TheWholeProgramRunsOnTheFakePcToASaveOnFakeDos) {
    FakeMachine pc;
    pc.keys = {0x0332, 0x1F73};  // 2, s
    DosConsole console(pc);
    DosSysCalls sys(pc);
    ControlLoop loop(console, sys);
    EXPECT_EQ(loop.run(), kSuccessStatus);
    console.finish();
    EXPECT_EQ(pc.files["QXS.BAT"].bytes, "qx-terr 2\r\n");
    EXPECT_EQ(pc.row_text(0xB800, 1).substr(0, 50),
              "Saved new configuration for QX-TERRAnov in QXS.BAT");
    EXPECT_EQ(pc.cursor_row, 1);
}

// INT 16h's word for a character key of a US keyboard.
std::uint16_t key(char c) {
    static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                       "\\zxcvbnm,./"};
    static const int first[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == '!') return 0x0221;
    if (c == '?') return 0x353F;
    if (c == '\r') return 0x1C0D;
    for (int r = 0; r < 4; ++r) {
        const auto at = rows[r].find(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        if (at != std::string::npos) return static_cast<std::uint16_t>((first[r] + at) << 8 | c);
    }
    ADD_FAILURE() << "no key for " << c;
    return 0;
}

std::deque<std::uint16_t> keys_of(const std::string& typed) {
    std::deque<std::uint16_t> words;
    for (char c : typed) words.push_back(key(c));
    return words;
}

// The whole program on the fake PC, to its end.
int run_program(FakeMachine& pc) {
    DosConsole console(pc);
    DosSysCalls sys(pc);
    ControlLoop loop(console, sys);
    const int status = loop.run();
    console.finish();
    return status;
}

std::uint8_t attribute_at(FakeMachine& pc, int row, int col) {
    return static_cast<std::uint8_t>(pc.buffers[0xB800][(row - 1) * 80 + col - 1] >> 8);
}

constexpr const char* kSaved = "Saved new configuration for QX-TERRAnov in QXS.BAT";

TEST(DosConsoleEnd, EveryWayOutLeavesTheCellsBeyondTheTextInTheAttributeFoundAtStart) {
    enum class Way { kQuit, kSave, kDiskError };
    struct Case {
        Way way;
        std::uint8_t found, expected;
    };
    const Case cases[] = {
        {Way::kQuit, 0x07, 0x07},      {Way::kSave, 0x07, 0x07},
        {Way::kDiskError, 0x07, 0x07}, {Way::kQuit, 0x1E, 0x1E},  // yellow on blue
        {Way::kSave, 0x1E, 0x1E},      {Way::kDiskError, 0x1E, 0x1E},
        {Way::kSave, 0x00, 0x07},  // black on black would hide the prompt
        {Way::kQuit, 0x77, 0x07},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.way) << " found " << int(c.found));
        FakeMachine pc;
        pc.cell_under_cursor = static_cast<std::uint16_t>(c.found << 8 | ' ');
        pc.keys = keys_of(c.way == Way::kSave ? "2s" : "q");
        if (c.way == Way::kDiskError) pc.files["QXS.BAT"] = {""};  // no line: DISK ERROR
        run_program(pc);
        int kept = 0, user = 0;
        for (int row = 1; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col) {
                const std::uint8_t a = attribute_at(pc, row, col);
                (a == c.expected ? user : kept) += 1;
            }
        }
        switch (c.way) {
            case Way::kQuit: EXPECT_EQ(user, 2000); break;
            case Way::kSave:
                EXPECT_EQ(pc.row_text(0xB800, 1).substr(0, 50), kSaved);
                for (int col = 1; col <= 50; ++col) EXPECT_EQ(attribute_at(pc, 1, col), 0x07);
                EXPECT_EQ(user, c.expected == 0x07 ? 2000 : 1950);
                EXPECT_EQ(pc.cursor_row, 1);
                break;
            case Way::kDiskError:
                // The main screen stays as it was; only row 25 below it,
                // where the cause and the prompt come, is the user's.
                EXPECT_EQ(pc.row_text(0xB800, 23).substr(2, 10), "DISK ERROR");
                EXPECT_EQ(pc.buffers[0xB800][0], 0x06C9);  // the frame's corner, brown
                for (int col = 1; col <= 80; ++col)
                    EXPECT_EQ(attribute_at(pc, 25, col), c.expected);
                EXPECT_EQ(attribute_at(pc, 23, 3), 0x0A);  // the colour last set
                EXPECT_EQ(pc.cursor_row, 24);
                break;
        }
        EXPECT_EQ(pc.cursor_col, 0);
        EXPECT_TRUE(pc.modes_set.empty());
    }
}

TEST(DosConsoleEnd, QuitAndASaveGiveTheUsersModeBackAndDiskErrorKeeps80x25) {
    struct Case {
        const char* what;
        std::uint8_t mode, columns, page, rows_minus_one;
        int scan_lines;
        const char* keys;
        std::vector<std::uint16_t> calls;  // the mode set and what goes with it, in order
    };
    const Case cases[] = {
        {"40 columns", 1, 40, 0, 24, 400, "q", {0x0001}},
        {"40 columns, black and white", 0, 40, 0, 24, 400, "2s", {0x0000}},
        {"50 rows", 3, 80, 0, 49, 400, "q", {0x1202, 0x0003, 0x1112}},
        {"43 rows", 3, 80, 0, 42, 350, "2s", {0x1201, 0x0003, 0x1112}},
        {"28 rows", 3, 80, 0, 27, 400, "q", {0x1202, 0x0003, 0x1111}},
        {"graphics", 0x12, 80, 0, 29, 400, "2s", {0x0012}},
        {"mode 13h", 0x13, 40, 0, 24, 400, "q", {0x0013}},
        {"page 1", 3, 80, 1, 24, 400, "2s", {0x0003, 0x0501}},
        {"50 rows, DISK ERROR", 3, 80, 0, 49, 400, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine pc;
        pc.mode = c.mode;
        pc.columns = c.columns;
        pc.page = c.page;
        pc.rows_minus_one = c.rows_minus_one;
        pc.scan_lines = c.scan_lines;
        pc.cursor_shape = 0x0507;
        pc.cell_under_cursor = 0x1720;  // grey on blue
        pc.keys = keys_of(c.keys);
        const bool disk_error = c.calls.empty();
        if (disk_error) pc.files["QXS.BAT"] = {""};
        run_program(pc);
        ASSERT_FALSE(pc.modes_set.empty());
        EXPECT_EQ(pc.modes_set[0], 3);  // the program's own screen
        // What came after the program's mode 3 and before the cursor went home.
        std::vector<std::uint16_t> after;
        bool set = false;
        for (std::uint16_t ax : pc.video_calls) {
            const std::uint8_t ah = ax >> 8;
            if (set && (ah == 0x00 || ah == 0x05 || ah == 0x11 || ah == 0x12)) after.push_back(ax);
            if (ax == 0x0003 && !set) set = true;
        }
        EXPECT_EQ(after, c.calls);
        EXPECT_EQ(pc.cursor_shape, 0x0507);
        if (disk_error) {
            EXPECT_EQ(pc.mode, 3);
            EXPECT_EQ(pc.rows_minus_one, 24);
            EXPECT_EQ(pc.row_text(0xB800, 23).substr(2, 10), "DISK ERROR");
            EXPECT_EQ(pc.cursor_row, 24);
            EXPECT_TRUE(pc.bios_cells.empty());
            continue;
        }
        EXPECT_EQ(pc.mode, c.mode);
        EXPECT_EQ(pc.columns, c.columns);
        EXPECT_EQ(pc.page, c.page);
        EXPECT_EQ(pc.rows_minus_one, c.rows_minus_one);
        const bool text = c.mode <= 3;
        if (text) {
            ASSERT_EQ(pc.fills.size(), 1u);
            EXPECT_EQ(pc.fills[0].attribute, 0x17);
            EXPECT_EQ(pc.fills[0].bottom_row, c.rows_minus_one);
            EXPECT_EQ(pc.fills[0].right_col, c.columns - 1);
        } else {
            EXPECT_TRUE(pc.fills.empty());
        }
        const bool saved = std::string(c.keys) == "2s";
        if (!saved) {
            EXPECT_TRUE(pc.bios_cells.empty());
            EXPECT_EQ(pc.cursor_row, 0);
            EXPECT_EQ(pc.cursor_col, 0);
            continue;
        }
        // The confirmation, written into the user's mode, a 40-column row
        // going on in the next.
        ASSERT_EQ(pc.bios_cells.size(), 50u);
        std::string shown;
        for (std::size_t i = 0; i < pc.bios_cells.size(); ++i) {
            const auto& cell = pc.bios_cells[i];
            shown += static_cast<char>(cell.ch);
            EXPECT_EQ(cell.page, c.page);
            EXPECT_EQ(cell.attribute, 0x07);
            EXPECT_EQ(cell.row, static_cast<int>(i) / c.columns);
            EXPECT_EQ(cell.col, static_cast<int>(i) % c.columns);
        }
        EXPECT_EQ(shown, kSaved);
        EXPECT_EQ(pc.cursor_row, c.columns == 40 ? 2 : 1);
        EXPECT_EQ(pc.cursor_col, 0);
    }
}

// Each tone holds the program for a tick or more; a key held down repeats
// faster, and the repeats wait in the BIOS buffer behind it.
TEST(DosConsoleTone, RepeatsOfTheRefusedKeyWaitingAfterItsToneAreThatOneRefusal) {
    struct Case {
        const char* typed;  // after "1", which opens the name field
        int tones;
        const char* name;
    };
    const Case cases[] = {
        {"!!!!!!!a\r", 1, "A"},               // one key held down
        {"!?!?a\r", 4, "A"},                  // distinct keys each count
        {"!!a!!\r", 2, "A"},                  // held, let go, held again
        {"abcdefghxxxxxx\r", 1, "ABCDEFGH"},  // a full field refuses the held key once
        {"abcdefghxxyy\r", 2, "ABCDEFGH"},
        {"!a", 1, "A"},  // nothing waits after the tone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FakeMachine pc;
        pc.keys = keys_of(std::string("1") + c.typed);
        if (std::string(c.typed).back() != '\r') pc.keys.push_back(key('\r'));
        pc.keys.push_back(key('s'));
        EXPECT_EQ(run_program(pc), kSuccessStatus);
        int tones = 0;
        for (const auto& write : pc.port_writes) {
            if (write.port == 0x61 && (write.value & 3) == 3) ++tones;
        }
        EXPECT_EQ(tones, c.tones);
        EXPECT_EQ(pc.files.count(std::string(c.name) + ".BAT"), 1u);
        EXPECT_TRUE(pc.keys.empty());
    }
}

TEST(DosVideo, ThePromptAttributeIsTheOneFoundUnlessItHidesTheText) {
    EXPECT_EQ(prompt_attribute(0x07, true), 0x07);
    EXPECT_EQ(prompt_attribute(0x1F, true), 0x1F);
    EXPECT_EQ(prompt_attribute(0x70, true), 0x70);  // black on grey: visible
    EXPECT_EQ(prompt_attribute(0x00, true), 0x07);
    EXPECT_EQ(prompt_attribute(0x11, true), 0x07);
    EXPECT_EQ(prompt_attribute(0x91, true), 0x07);   // blinking blue on blue
    EXPECT_EQ(prompt_attribute(0x99, true), 0x99);   // blinking light blue on blue
    EXPECT_EQ(prompt_attribute(0x1F, false), 0x07);  // graphics: no attribute to read
}

}  // namespace
}  // namespace configqx::dos
