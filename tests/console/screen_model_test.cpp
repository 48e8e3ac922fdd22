/*
 * Checks ScreenModel, a grid of 25 rows and 80 columns counted from 1, by writing text and reading
 * back cells, whole rows and the cursor. Text takes the current foreground colour and moves the
 * cursor, which also decides where the next text goes. Most cases concern the edges: a write in
 * the last column holds the cursor there until more text comes, and the bottom row drops what does
 * not fit instead of scrolling. The last test covers prompt_position, which depends on both the
 * written rows and the cursor.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/screen_text.h"

namespace configqx {
namespace {

using testing::cp437;
using testing::row_utf8;

TEST(ScreenModel, StartsBlankInLightGreyWithTheCursorHome) {
    ScreenModel s;
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.row_text(25), std::string(80, ' '));
    EXPECT_EQ(s.at(1, 1).colour, 7);
}

TEST(ScreenModel, TextTakesTheColourSetBeforeIt) {
    ScreenModel s;
    s.move_cursor(3, 10);
    s.set_foreground(11);
    s.put_text("AB");
    s.set_foreground(2);
    s.put_text("C");
    EXPECT_EQ(s.at(3, 10), (Cell{'A', 11}));
    EXPECT_EQ(s.at(3, 11), (Cell{'B', 11}));
    EXPECT_EQ(s.at(3, 12), (Cell{'C', 2}));
    EXPECT_EQ(s.cursor_column(), 13);
}

TEST(ScreenModel, PutLineGoesToColumnOneOfTheNextRow) {
    ScreenModel s;
    s.move_cursor(22, 15);
    s.put_line("SELECT ONE");
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_column(), 1);
}

TEST(ScreenModel, CharacterTwentyNineStepsLeftAndWritesNothing) {
    ScreenModel s;
    s.move_cursor(5, 47);
    s.put_text("AB");
    // After "AB" the cursor is in column 49: one step left to 48, the block moves it on to 49, and
    // the second step returns it to 48.
    const std::string erase = "\x1d\xdb\x1d";
    s.put_text(erase);  // the block replaces B, the cursor waits on it
    // Column 47 is offset 46, and the length is in bytes: one for the A and three for the block in
    // UTF-8.
    EXPECT_EQ(row_utf8(s, 5).substr(46, 4), "A█");
    EXPECT_EQ(s.cursor_column(), 48);
    s.move_cursor(5, 1);
    s.put_text("\x1d");  // nowhere to go left of column 1
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.at(5, 1).ch, ' ');
}

TEST(ScreenModel, LastColumnHoldsTheCursorSoOneLineEndFollows) {
    ScreenModel s;
    s.move_cursor(2, 80);
    s.put_line(cp437("║"));
    EXPECT_EQ(s.at(2, 80).ch, 186);
    EXPECT_EQ(s.cursor_row(), 3);  // not row 4: the line end happens once
    EXPECT_EQ(s.cursor_column(), 1);

    // A full row written with put_line also ends on the next row once.
    s.move_cursor(1, 1);
    // The 80 characters fill the row and leave the cursor held in column 80, so the line end moves
    // it to row 2 and not to row 3.
    s.put_line(std::string(80, 'x'));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_column(), 1);
}

TEST(ScreenModel, NothingEverScrolls) {
    ScreenModel s;
    s.move_cursor(1, 1);
    s.put_text("top");
    s.move_cursor(24, 1);
    s.put_text(cp437("╚") + std::string(78, '=') + cp437("╝"));
    EXPECT_EQ(s.at(24, 80).ch, 188);
    s.move_cursor(25, 1);
    // On the bottom row a line end has nowhere to go, and neither it nor the long text after it
    // may push the top row off the screen.
    s.put_line(std::string(80, 'z'));
    s.put_line("more");
    s.put_text(std::string(200, 'y'));
    EXPECT_EQ(s.row_text(1).substr(0, 3), "top");
    EXPECT_EQ(s.at(24, 80).ch, 188);
    EXPECT_EQ(s.cursor_row(), 25);
}

TEST(ScreenModel, TextPastTheLastColumn) {
    struct Written {
        int row, col;
        char ch;
    };
    const struct {
        const char* what;
        int row, col;
        std::string text;
        std::vector<Written> cells;  // every other cell stays blank
        int cursor_row, cursor_col;
    } cases[] = {
        {"continues on the next row",
         3,
         79,
         "abc",
         {{3, 79, 'a'}, {3, 80, 'b'}, {4, 1, 'c'}},
         4,
         2},
        // The bottom row neither scrolls nor wraps: the rest is dropped.
        {"is dropped on the bottom row", 25, 79, "abc", {{25, 79, 'a'}, {25, 80, 'b'}}, 25, 80},
        {"is dropped after a full bottom row", 25, 80, "xyz", {{25, 80, 'x'}}, 25, 80},
    };
    for (const auto& c : cases) {
        ScreenModel s;
        s.move_cursor(c.row, c.col);
        s.put_text(c.text);
        // The whole expected screen is built from blanks and the listed cells, so a stray
        // character in any row is found too.
        std::array<std::string, 25> expected;
        expected.fill(std::string(80, ' '));
        for (const Written& w : c.cells) expected[w.row - 1][w.col - 1] = w.ch;
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(s.row_text(row), expected[row - 1]) << c.what << ", row " << row;
        }
        EXPECT_EQ(s.cursor_row(), c.cursor_row) << c.what;
        EXPECT_EQ(s.cursor_column(), c.cursor_col) << c.what;
    }
}

TEST(ScreenModel, StepLeftFromBeyondTheLastColumnLandsOnIt) {
    ScreenModel s;
    s.move_cursor(7, 80);
    s.put_text("A");
    // The A leaves the cursor held past column 80, so the first step left lands on 80 and not 79,
    // and the block replaces the A. The second step does the same again.
    s.put_text("\x1d\xdb\x1d");
    EXPECT_EQ(s.at(7, 80).ch, 219);
    EXPECT_EQ(s.cursor_row(), 7);
    EXPECT_EQ(s.cursor_column(), 80);
}

TEST(ScreenModel, ClearBlanksEverythingAndHomesTheCursor) {
    ScreenModel s;
    s.set_foreground(6);
    s.move_cursor(10, 10);
    s.put_text("junk");
    s.set_foreground(7);
    s.clear_screen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' '));
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(testing::next_write_colour(s), 7);
}

TEST(ScreenModel, ThePromptGoesBelowTheLowestWrittenRowOrStaysAtTheCursor) {
    ScreenModel model;
    model.clear_screen();
    EXPECT_EQ(prompt_position(model), (CellPosition{1, 1}));  // after Quit
    model.put_line("Saved");
    // The lowest written row is 1, so the prompt goes to the start of row 2.
    EXPECT_EQ(prompt_position(model), (CellPosition{2, 1}));
    model.move_cursor(24, 1);
    model.put_text(cp437("╚"));
    model.move_cursor(23, 10);  // the cursor above the frame's bottom row
    // Row 24 is the lowest written row even though the cursor is in row 23; a prompt at the cursor
    // would land inside the frame.
    EXPECT_EQ(prompt_position(model), (CellPosition{25, 1}));
    model.clear_screen();
    model.move_cursor(5, 7);
    // With nothing written there is no row to go below, so the cursor's own position is used.
    EXPECT_EQ(prompt_position(model), (CellPosition{5, 7}));
}

}  // namespace
}  // namespace configqx
