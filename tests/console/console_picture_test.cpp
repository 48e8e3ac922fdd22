/*
 * Edits a ScreenModel and checks which cells ConsolePicture.update reports as changed. The first
 * update, or one after invalidate, covers the whole screen; later ones give the smallest rectangle
 * around the changes, or nothing. Model positions count from 1 and rectangles from 0.
 */
#include "console/console_picture.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace configqx {
namespace {

using testing::cp437;

TEST(ConsolePicture, FirstUpdateCoversTheWholeScreen) {
    ScreenModel model;
    ConsolePicture picture;
    EXPECT_EQ(picture.update(model), (CellRect{0, 0, 24, 79}));
    EXPECT_EQ(picture.update(model), std::nullopt);
}

TEST(ConsolePicture, LaterUpdatesCoverOnlyTheRectangleAroundTheChanges) {
    ScreenModel model;
    ConsolePicture picture;
    picture.update(model);
    model.move_cursor(5, 47);
    model.put_text("QXS");
    EXPECT_EQ(picture.update(model), (CellRect{4, 46, 4, 48}));
    model.move_cursor(22, 15);
    model.put_text("S");
    model.move_cursor(6, 60);
    model.put_text("B");
    // The changes at (22, 15) and (6, 60) become (21, 14) and (5, 59), and one rectangle spans
    // both.
    EXPECT_EQ(picture.update(model), (CellRect{5, 14, 21, 59}));
    // A colour change alone is a change too.
    model.set_foreground(14);
    model.move_cursor(22, 15);
    model.put_text("S");
    EXPECT_EQ(picture.update(model), (CellRect{21, 14, 21, 14}));
    picture.invalidate();
    EXPECT_EQ(picture.update(model), (CellRect{0, 0, 24, 79}));
}

TEST(ConsolePicture, CellsHoldTheUnicodeGlyphAndTheColourAsAttributeBits) {
    ScreenModel model;
    model.move_cursor(1, 1);
    model.set_foreground(11);
    model.put_text(cp437("╔═") + "A\xdb");
    model.set_foreground(0x1E);  // only the foreground's four bits count
    // The cursor stands in column 5; two steps left bring it to column 3, where the control
    // character replaces the A.
    model.put_text("\x1d\x1d\x07");
    ConsolePicture picture;
    picture.update(model);
    EXPECT_EQ(picture.at(1, 1), (WideCell{u'\u2554', 11}));
    EXPECT_EQ(picture.at(1, 2), (WideCell{u'\u2550', 11}));
    EXPECT_EQ(picture.at(1, 3), (WideCell{u' ', 14}));  // a control character shows blank
    EXPECT_EQ(picture.at(1, 4), (WideCell{u'\u2588', 11}));
    EXPECT_EQ(picture.at(2, 1), (WideCell{u' ', 7}));
}

}  // namespace
}  // namespace configqx
