#include "dos/dos_console.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace configqx::dos
