#include "posix/renderer.h"

#include <gtest/gtest.h>

#include "screens/control_loop.h"
#include "support/temp_dir.h"
#include "support/test_console.h"
#include "support/vt_screen.h"
#include "system_sys_calls.h"

namespace configqx {
namespace {

using testing::TempDirectory;
using testing::VtScreen;

constexpr int kAnsi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// The terminal must show exactly the model: every glyph, the colour of
// every cell that is not blank, a black background everywhere.
void expect_shows(const VtScreen& vt, const ScreenModel& model, const Cp437Glyphs& glyphs,
                  int rows = 25) {
    ASSERT_TRUE(vt.unknown().empty()) << vt.unknown().front();
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const Cell& want = model.at(row, col);
            const auto& have = vt.at(row, col);
            ASSERT_EQ(have.glyph, glyphs[want.ch]) << row << "," << col;
            ASSERT_EQ(have.bg, 40) << row << "," << col;
            if (want.ch != ' ') {
                ASSERT_EQ(have.fg, kAnsi[want.colour]) << row << "," << col;
            }
        }
    }
}

std::string glyph_row(const ScreenModel& model, int row, const Cp437Glyphs& glyphs) {
    std::string text;
    for (int col = 1; col <= ScreenModel::kColumns; ++col) text += glyphs[model.at(row, col).ch];
    return text;
}

// Records the model after every key of a scripted run: the screens a
// real run paints one after another.
std::vector<ScreenModel> screens_of_run(const std::string& key_chars) {
    TempDirectory dir;
    std::vector<ScreenModel> screens;
    TestConsole console;
    for (char c : key_chars) console.add_keys({std::string(1, c)});
    console.on_key_read([&] { screens.push_back(console.screen()); });
    testing::SystemSysCalls sys;
    ControlLoop loop(console, sys);
    try {
        loop.run();
        screens.push_back(console.screen());
    } catch (const ScriptExhausted&) {
    }
    return screens;
}

// On a terminal whose erases give its own default background (no bce, as
// GNU screen's entry), as on one that erases in the current background.
TEST(Renderer, EveryScreenOfARunIsPaintedExactly) {
    const Cp437Glyphs glyphs(true);
    for (bool erases_in_colour : {true, false})
        for (const char* run : {"2222789563431",
                                "H"
                                "hhh"
                                "\x1b"
                                "2",
                                "1ab\x08"
                                "cd\r"
                                "Q",
                                "59S"}) {
            SCOPED_TRACE(std::string(run) + (erases_in_colour ? "" : " without bce"));
            Renderer renderer(glyphs, 25, erases_in_colour);
            VtScreen vt(25, 80, erases_in_colour);
            vt.feed("\x1b[?7l");
            for (const ScreenModel& screen : screens_of_run(run)) {
                vt.feed(renderer.paint(screen, true));
                expect_shows(vt, screen, glyphs);
                EXPECT_EQ(vt.cursor_row(), screen.cursor_row());
                EXPECT_EQ(vt.cursor_column(), screen.cursor_column());
                EXPECT_TRUE(vt.cursor_visible());
            }
        }
}

TEST(Renderer, UnchangedScreenSendsNothingAndOneCellSendsLittle) {
    const Cp437Glyphs glyphs(true);
    Renderer renderer(glyphs, 25);
    ScreenModel s;
    s.move_cursor(5, 5);
    s.put_text("hello");
    renderer.paint(s, false);
    EXPECT_EQ(renderer.paint(s, false), "");
    s.move_cursor(5, 6);
    s.put_text("a");
    const std::string one = renderer.paint(s, false);
    EXPECT_LE(one.size(), 5u) << one;  // a short move and the character
    EXPECT_NE(one.find('a'), std::string::npos);
}

// What the renderer sends for one change on a screen it has painted, with
// its cursor shown at row 5, column 1: the cheapest way there, no colour
// where it holds, blanks written only as far as they changed, the cursor
// hidden only while cells change on another row.
TEST(Renderer, BytesForSmallChanges) {
    const Cp437Glyphs glyphs(true);
    struct Case {
        const char* name;
        void (*change)(ScreenModel&);
        const char* bytes;
    };
    const Case cases[] = {
        {"one cell: a short move right and back",
         [](ScreenModel& s) {
             s.move_cursor(5, 6);
             s.put_text("a");
             s.move_cursor(5, 1);
         },
         "\x1b[5Ca\r"},
        {"a new colour only for the new cell: the cells before are sent again",
         [](ScreenModel& s) {
             s.set_foreground(14);
             s.move_cursor(5, 3);
             s.put_text("Z");
             s.move_cursor(5, 1);
         },
         " h\x1b[93mZ\r"},
        {"two cells close together",
         [](ScreenModel& s) {
             s.move_cursor(5, 2);
             s.put_text("xex");
             s.move_cursor(5, 1);
         },
         " xex\r"},
        {"text shortened: only the changed cells are blanked",
         [](ScreenModel& s) {
             s.move_cursor(5, 4);
             s.put_text("    ");
             s.move_cursor(5, 1);
         },
         " he   \r"},
        {"a line feed keeps the column",
         [](ScreenModel& s) {
             s.move_cursor(6, 2);
             s.put_text("q");
             s.move_cursor(5, 1);
         },
         "\x1b[?25l\n\x1b[Cq\x1b[5H\x1b[?25h"},
        {"a long blank run far away is erased in place",
         [](ScreenModel& s) {
             s.move_cursor(9, 1);
             s.put_text(std::string(40, 'k'));
             s.move_cursor(5, 1);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel before;
        before.set_foreground(3);
        before.move_cursor(5, 2);
        before.put_text("hello");
        before.move_cursor(5, 1);
        Renderer renderer(glyphs, 25);
        VtScreen vt(25, 80);
        vt.feed("\x1b[?7l");
        vt.feed(renderer.paint(before, true));
        ScreenModel after = before;
        c.change(after);
        const std::string bytes = renderer.paint(after, true);
        if (c.bytes != nullptr) {
            EXPECT_EQ(bytes, c.bytes);
        }
        vt.feed(bytes);
        expect_shows(vt, after, glyphs);
        EXPECT_EQ(vt.cursor_row(), 5);
        EXPECT_EQ(vt.cursor_column(), 1);
        EXPECT_TRUE(vt.cursor_visible());
    }
}

// A scripted run that notes every screen the program waits on, with the
// cursor as the terminal console shows it: where typing goes (poll_key),
// hidden at the command wait (wait_key).
class WaitingConsole : public TestConsole {
  public:
    struct Wait {
        ScreenModel screen;
        bool cursor_visible;
    };
    std::vector<Wait> waits;

  protected:
    std::optional<std::string> read_key(Cursor cursor, int timeout_ms) override {
        waits.push_back({screen(), cursor == Cursor::kShown});
        return TestConsole::read_key(cursor, timeout_ms);
    }
};

// The bytes of the last answer of a run, painted as the terminal console
// paints it: every wait in turn, then, when the run ended, the last paint.
TEST(Renderer, BytesOfTypingAnOptionKeyAndQuit) {
    const Cp437Glyphs glyphs(true);
    const struct {
        const char* name;
        const char* keys;
        const char* bytes;
    } cases[] = {
        {"a typed character: the character alone", "1A", "A"},
        {"Backspace: back, the fill glyph, back", "1AB\x08", "\b█\b"},
        {"an option key at the hidden cursor: no move after the value", "7",
         "\x1b[11;48H\x1b[96mN "},
        {"two option keys: the second starts from the end of the first", "78", "\n\b\bN "},
        {"Quit: a clear in the terminal's own colours, then home", "q", "\x1b[0m\x1b[2J\x1b[H"},
        {"save: a clear in the terminal's own colours, the message in them, the cursor", "S",
         "\x1b[0m\x1b[2J\x1b[HSaved new configuration for QX-TERRAnov in QXS.BAT\n\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        WaitingConsole console;
        for (const char* k = c.keys; *k != '\0'; ++k) console.add_keys({std::string(1, *k)});
        testing::SystemSysCalls sys;
        ControlLoop loop(console, sys);
        bool ended = true;
        try {
            loop.run();
        } catch (const ScriptExhausted&) {
            ended = false;
        }
        Renderer renderer(glyphs, 25);
        VtScreen vt(25, 80);
        vt.feed("\x1b[?7l\x1b[?25l");
        std::string last;
        for (const auto& wait : console.waits) {
            last = renderer.paint(wait.screen, wait.cursor_visible);
            vt.feed(last);
            expect_shows(vt, wait.screen, glyphs);
            EXPECT_EQ(vt.cursor_visible(), wait.cursor_visible);
            if (wait.cursor_visible) {
                EXPECT_EQ(vt.cursor_row(), wait.screen.cursor_row());
                EXPECT_EQ(vt.cursor_column(), wait.screen.cursor_column());
            }
        }
        if (ended) {
            const ScreenModel& end = console.screen();
            last = renderer.paint_last(end);
            vt.feed(last);
            ASSERT_TRUE(vt.unknown().empty());
            for (int row = 1; row <= 25; ++row) {
                EXPECT_EQ(vt.text(row), glyph_row(end, row, glyphs)) << row;
            }
            // The program's last words, and every cell around them, in the
            // terminal's own colours.
            for (int row = 1; row <= 25; ++row) {
                for (int col = 1; col <= 80; ++col) {
                    ASSERT_EQ(vt.at(row, col).bg, 49) << row << " " << col;
                    if (vt.at(row, col).glyph != " ") {
                        ASSERT_EQ(vt.at(row, col).fg, 39) << row << " " << col;
                    }
                }
            }
            EXPECT_EQ(vt.cursor_row(), end.cursor_row());
            EXPECT_EQ(vt.cursor_column(), end.cursor_column());
            // What comes after is written in the terminal's own colours.
            vt.feed("x");
            EXPECT_EQ(vt.at(end.cursor_row(), end.cursor_column()).fg, 39);
            EXPECT_EQ(vt.at(end.cursor_row(), end.cursor_column()).bg, 49);
        }
        EXPECT_EQ(last, c.bytes);
    }
}

TEST(Renderer, ColourChangesOnlyWhereTheColourChanges) {
    const Cp437Glyphs glyphs(true);
    Renderer renderer(glyphs, 25);
    ScreenModel s;
    s.set_foreground(3);
    s.move_cursor(2, 2);
    s.put_text("abc def");
    s.move_cursor(3, 2);
    s.put_text("ghi");
    const std::string out = renderer.paint(s, false);
    std::size_t count = 0;
    for (std::size_t p = out.find("\x1b[36m"); p != std::string::npos;
         p = out.find("\x1b[36m", p + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << out;
}

TEST(Renderer, BlanksOverwritingTextAreErasedAndTheScreenMatches) {
    const Cp437Glyphs glyphs(true);
    Renderer renderer(glyphs, 25);
    VtScreen vt(25, 80);
    vt.feed("\x1b[?7l");
    ScreenModel s;
    s.set_foreground(2);
    for (int row = 1; row <= 25; ++row) {
        s.move_cursor(row, 1);
        s.put_text(std::string(80, static_cast<char>('A' + row % 26)));
    }
    vt.feed(renderer.paint(s, true));
    expect_shows(vt, s, glyphs);
    // Blank most of it in patches, as the help and the menu do.
    s.move_cursor(4, 2);
    s.put_text(std::string(78, ' '));
    s.move_cursor(6, 10);
    s.put_text(std::string(30, ' '));
    s.move_cursor(7, 40);
    s.put_text(std::string(41, ' '));
    s.clear_screen();
    s.move_cursor(9, 3);
    s.put_text("x   y");
    const std::string out = renderer.paint(s, true);
    vt.feed(out);
    expect_shows(vt, s, glyphs);
    EXPECT_LT(out.size(), 25u * 10) << "blank runs should be erased, not written";
}

TEST(Renderer, BottomRightCellIsWrittenWithoutScrolling) {
    const Cp437Glyphs glyphs(true);
    Renderer renderer(glyphs, 25);
    VtScreen vt(25, 80);
    vt.feed("\x1b[?7l");
    ScreenModel s;
    s.move_cursor(1, 1);
    s.put_text("top");
    s.move_cursor(25, 80);
    s.put_text("#");
    s.move_cursor(24, 80);
    s.put_text("$");
    s.move_cursor(25, 1);
    s.put_text("b");
    vt.feed(renderer.paint(s, true));
    expect_shows(vt, s, glyphs);
}

TEST(Renderer, SmallerAndLargerTerminalsShowTheTopLeft80x25) {
    const Cp437Glyphs glyphs(true);
    auto screens = screens_of_run("27H");
    for (auto [rows, cols] : {std::pair{24, 80}, std::pair{30, 100}}) {
        Renderer renderer(glyphs, rows);
        VtScreen vt(rows, cols);
        vt.feed("\x1b[?7l");
        for (const ScreenModel& s : screens) {
            vt.feed(renderer.paint(s, false));
            expect_shows(vt, s, glyphs, 24);
        }
    }
}

TEST(Renderer, InvalidateRepaintsEverything) {
    const Cp437Glyphs glyphs(false);
    Renderer renderer(glyphs, 25);
    auto screens = screens_of_run("2");
    renderer.paint(screens.back(), true);
    renderer.invalidate();
    VtScreen vt(25, 80);  // a terminal that lost everything
    vt.feed("\x1b[?7l");
    vt.feed(renderer.paint(screens.back(), true));
    expect_shows(vt, screens.back(), glyphs);
}

// A lost picture is no lost mode. After a resize the terminal still shows
// the cursor it showed, so a paint that wants it hidden must hide it; after
// a suspension the console has hidden it again, and a paint that wants it
// shown shows it where the model has it.
TEST(Renderer, TheCursorShowsOnlyWhereWantedAfterTheTerminalLostThePicture) {
    const Cp437Glyphs glyphs(true);
    const auto screens = screens_of_run("1a");  // the command wait, then the name field
    ASSERT_GE(screens.size(), 3u);
    const ScreenModel& command_wait = screens[0];
    const ScreenModel& name_field = screens[2];
    for (const char* modes_meanwhile : {"", "\x1b[?25h\x1b[?25l"}) {
        SCOPED_TRACE(modes_meanwhile[0] ? "suspension" : "resize");
        Renderer renderer(glyphs, 25);
        VtScreen vt(25, 80);
        vt.feed("\x1b[?7l\x1b[?25l");  // the modes the console sets at start
        vt.feed(renderer.paint(name_field, true));
        vt.feed(modes_meanwhile);
        renderer.invalidate();
        vt.feed(renderer.paint(command_wait, false));
        expect_shows(vt, command_wait, glyphs);
        EXPECT_FALSE(vt.cursor_visible());
        vt.feed(modes_meanwhile);
        renderer.invalidate();
        vt.feed(renderer.paint(name_field, true));
        expect_shows(vt, name_field, glyphs);
        EXPECT_TRUE(vt.cursor_visible());
        EXPECT_EQ(vt.cursor_row(), name_field.cursor_row());
        EXPECT_EQ(vt.cursor_column(), name_field.cursor_column());
    }
}

TEST(Renderer, AsciiStandInsWithoutUtf8) {
    const Cp437Glyphs glyphs(false);
    EXPECT_EQ(glyphs[201], "+");
    EXPECT_EQ(glyphs[205], "=");
    EXPECT_EQ(glyphs[186], "|");
    EXPECT_EQ(glyphs[196], "-");
    EXPECT_EQ(glyphs[199], "+");
    EXPECT_EQ(glyphs[219], "#");
    const Cp437Glyphs utf8(true);
    EXPECT_EQ(utf8[201], "╔");
    EXPECT_EQ(utf8[219], "█");
    EXPECT_EQ(utf8[182], "╢");
}

}  // namespace
}  // namespace configqx
