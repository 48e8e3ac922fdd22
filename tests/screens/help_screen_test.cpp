/*
 * Checks the help texts by themselves and against the option table, then the help screen in whole
 * runs of the program. A ProgramRun gets all its keys up front, and the tests look at what it
 * leaves: the screen, the tones and the configuration. Where a whole screen must match, a second
 * run with a shorter script gives the picture to compare with.
 */
#include "screens/help_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "options/option_table.h"
#include "screens/main_screen.h"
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

// The screen test below cuts 61, 47 and 70 columns out of the rows, so a text of another length
// could not match there. An empty body line stands for a blank row and has no width to keep.
TEST(HelpPages, TextsHaveTheirFixedWidths) {
    for (const HelpPage& page : kHelpPages) {
        EXPECT_EQ(page.title.size(), 61u) << page.title;
        EXPECT_EQ(page.prompt.size(), 47u) << page.prompt;
        for (std::string_view line : page.body) {
            if (!line.empty()) {
                EXPECT_EQ(line.size(), 70u) << line;
            }
        }
    }
}

// The help texts are fixed, the option table may grow: a line of the table
// that the pages do not explain, or one they explain as another kind, fails
// here. A help row that starts with "<a>" explains key a, "<a> and <b>" two
// keys and "<a> thru <b>" the keys from a to b.
std::map<char, std::string> keys_the_help_explains() {
    // Sorted by key, whatever the order of the pages; a key explained twice keeps the later row.
    std::map<char, std::string> explained;
    for (const HelpPage& page : kHelpPages) {
        for (std::string_view line : page.body) {
            // The longest form, "<a> thru <b>", has its second key at index 10, so 11 characters
            // make every index below valid.
            if (line.size() < 11 || line[0] != '<' || line[2] != '>') continue;
            const std::string text(line);
            char last = line[1];
            if (text.compare(3, 6, " and <") == 0) {
                explained[last] = text;
                last = line[9];
            } else if (text.compare(3, 7, " thru <") == 0) {
                // Stops before the end of the range, which the common line below enters: "<1> thru
                // <4>" would give 1, 2 and 3 here and 4 there.
                for (char key = line[1]; key < line[10]; ++key) explained[key] = text;
                last = line[10];
            }
            explained[last] = text;
        }
    }
    return explained;
}

TEST(HelpPages, ExplainEveryMenuKeyOfTheOptionTableAndNoOther) {
    const auto explained = keys_the_help_explains();
    // The help's keys come out in ascending order, so the two strings can be equal only if kName
    // sorts before the option keys.
    std::string menu_keys(1, menu_key::kName);
    for (char key = kFirstOptionKey; key <= kLastOptionKey; ++key) menu_keys += key;
    std::string help_keys;
    for (const auto& [key, text] : explained) help_keys += key;
    EXPECT_EQ(help_keys, menu_keys);
    for (const Option& option : kOptions) {
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == 0) continue;
            SCOPED_TRACE(line.label);
            // Stops the test on a missing key, for which at() would throw.
            ASSERT_TRUE(explained.contains(line.menu_key));
            const std::string& help = explained.at(line.menu_key);
            // The hot-key toggles are the lines that switch OFF and ON.
            const bool toggle = line.texts[0] == "OFF" && line.texts[1] == "ON";
            // Compared both ways: a toggle's row must say "hot-key" and the row of another kind
            // must not.
            EXPECT_EQ(help.find("hot-key") != std::string::npos, toggle) << help;
            // The lines of one code with two texts are hardware toggles, the
            // lines of one code and no text of their own move CAD files.
            const bool cad = line.texts[0].empty();
            EXPECT_EQ(help.find("CAD files") != std::string::npos, cad) << help;
        }
    }
}

TEST(HelpScreen, PagesCycleAndEveryRowMatchesItsPage) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    // The first H opens page 1 and each further one turns a page, from the third back to the
    // first. Both cases of the letter are mixed in, as both must work.
    const std::string scripts[] = {"H", "Hh", "HhH", "HhHh"};
    const int pages[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(scripts[i]);
        ProgramRun run(keys(scripts[i]), sys);
        const ScreenModel& s = run.console.screen();
        const HelpPage& page = kHelpPages[static_cast<std::size_t>(pages[i] - 1)];
        // Byte 5 is column 4: the border takes bytes 0 to 2 and two blanks follow. row_colours has
        // one character for each cell, so there the same column is index 3.
        EXPECT_EQ(row_utf8(s, 4).substr(5, 61), page.title);  // after the border's 3 bytes
        EXPECT_EQ(row_colours(s, 4).substr(3, 61).find_first_not_of(".E"), std::string::npos);
        for (int row = 5; row <= 22; ++row) {
            const std::string_view line = page.body[static_cast<std::size_t>(row - 5)];
            // The 78 cells between the borders; the text starts two cells further in.
            const std::string inside = s.row_text(row).substr(1, 78);
            const std::string colours = row_colours(s, row);
            if (line.empty()) {
                EXPECT_EQ(inside, std::string(78, ' ')) << row;
            } else {
                EXPECT_EQ(inside.substr(2, 70), line) << row;
                EXPECT_EQ(colours.substr(3, 70).find_first_not_of(".2"), std::string::npos) << row;
            }
        }
        EXPECT_EQ(s.row_text(23).substr(3, 47), page.prompt);
        EXPECT_EQ(row_colours(s, 23).substr(3, 47).find_first_not_of(".E"), std::string::npos);
        EXPECT_EQ(s.cursor_row(), 24);
        EXPECT_EQ(s.cursor_column(), 1);
        // The frame and the title are never written.
        EXPECT_EQ(row_utf8(s, 2).substr(0, 3), "║");
        EXPECT_NE(row_utf8(s, 2).find("Configure QX-TERRAnov, Version 1.01"), std::string::npos);
        EXPECT_EQ(row_utf8(s, 24).substr(0, 3), "╚");
    }
}

TEST(HelpScreen, OtherKeysChangeNothingAndSoundNothing) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    ProgramRun reference(keys("Hh"), sys);
    // The reference stops on page 2, so a key that turned the page or left the help would show as
    // a difference.
    std::vector<std::string> script = keys("Hh\rQqSs12x");
    // A special key comes as a NUL and a scan code, so a check of the second byte alone would take
    // this one for a letter and turn the page.
    script.push_back(std::string{'\0', 72});  // Up, whose scan code is H
    script.push_back(std::string{'\0', 81});  // PgDn
    ProgramRun run(script, sys);
    EXPECT_FALSE(run.ended);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(run.console.screen().row_text(row), reference.console.screen().row_text(row));
    }
    EXPECT_TRUE(run.console.tones().empty());
    EXPECT_EQ(dir.listing(), "");
}

TEST(HelpScreen, EscFromEveryPageRestoresTheMainScreenCellForCell) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    // Both runs press 2 and 7 first, so the main screen to bring back already holds choices, and
    // the last two checks show that the help did not lose them.
    ProgramRun before(keys("27"), sys);
    // These leave from pages 1, 2 and 3, and from page 1 again after a full turn.
    for (const char* path : {"H\x1b", "Hh\x1b", "Hhh\x1b", "HhhH\x1b"}) {
        SCOPED_TRACE(path);
        ProgramRun run(keys(std::string("27") + path), sys);
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(row_utf8(run.console.screen(), row), row_utf8(before.console.screen(), row))
                << row;
            EXPECT_EQ(row_colours(run.console.screen(), row),
                      row_colours(before.console.screen(), row))
                << row;
        }
        EXPECT_EQ(run.config.file_store, "2");
        EXPECT_EQ(run.config.description_toggle, "d");
    }
}

TEST(HelpScreen, HelpAgainStartsOnPageOne) {
    TempDirectory dir;
    testing::SystemSysCalls sys;
    // Esc leaves from page 3, so a page number kept from the first visit would show here.
    ProgramRun run(keys("Hhh\x1bH"), sys);
    EXPECT_NE(row_utf8(run.console.screen(), 4).find("HELP SCREEN #1"), std::string::npos);
}

}  // namespace
}  // namespace configqx
