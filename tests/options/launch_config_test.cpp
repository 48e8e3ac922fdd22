/*
 * Drives LaunchConfig through its option keys and checks the stored codes against the eight
 * display lines built from them. Display texts are padded with blanks, so the tests either compare
 * exact widths or trim first. Each test starts from a default object and presses keys in order,
 * because a key's effect depends on the code already stored. The last tests cover which characters
 * count as option keys at all and which key names are accepted.
 */
#include "options/launch_config.h"

#include <gtest/gtest.h>

#include <cstring>

#include "options/option_table.h"
#include "support/option_configs.h"

namespace configqx {
namespace {

std::string trimmed(const std::string& s) {
    // For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(LaunchConfig, StartsWithQxsAndEmptyCodes) {
    LaunchConfig c;
    EXPECT_EQ(c.key_name, "QXS");
    // Reading through the table's member pointers also covers an option added to kOptions later.
    for (const Option& option : kOptions) EXPECT_EQ(c.*option.member, "");
    EXPECT_TRUE(testing::codes_are_valid(c));
}

TEST(LaunchConfig, DefaultDisplayTextsAre29Wide) {
    const auto t = LaunchConfig{}.display_texts();
    const char* expected[] = {"Current Subdirectory",
                              "Current Subdirectory",
                              "Current Subdirectory",
                              "24 pin Epson",
                              "CGA",
                              "OFF",
                              "OFF",
                              "OFF"};
    ASSERT_EQ(t.size(), std::size(expected));
    for (std::size_t i = 0; i < t.size(); ++i) {
        // "Current Subdirectory" has 20 characters and so needs 9 blanks to fill 29.
        EXPECT_EQ(t[i], std::string(expected[i]) + std::string(29 - std::strlen(expected[i]), ' '));
    }
}

TEST(LaunchConfig, KeyTwoCyclesThroughFourStoresWithCadLinesFollowing) {
    LaunchConfig c;
    const struct {
        const char* code;
        const char* text;
        std::size_t width;
    } steps[] = {{"2", "C:\\QX-TERR\\FILES\\", 33},
                 {"a", "A:", 33},
                 {"b", "B:", 33},
                 {"", "Current Subdirectory", 29}};
    for (const auto& step : steps) {
        // The presses build on each other: the code goes from empty to 2, a, b and back to empty,
        // where the width drops from 33 to 29 again.
        c.apply_option_key('2');
        EXPECT_EQ(c.file_store, step.code);
        const auto t = c.display_texts();
        for (int line = 0; line < 3; ++line) {  // rows 6, 7 and 8 together
            EXPECT_EQ(trimmed(t[line]), step.text);
            EXPECT_EQ(t[line].size(), step.width);
        }
    }
}

TEST(LaunchConfig, CadStoreMovesBothCadLinesAndFreesThemFromKeyTwo) {
    LaunchConfig c;
    c.apply_option_key('3');
    EXPECT_EQ(c.cad_store, "1");
    auto t = c.display_texts();
    // 10 characters and 23 blanks make 33, the width of a chosen value; the next line has 8 and
    // 25.
    EXPECT_EQ(t[1], "C:\\LEVEL3\\" + std::string(23, ' '));
    EXPECT_EQ(t[2], "C:\\ACAD\\" + std::string(25, ' '));
    c.apply_option_key('2');
    t = c.display_texts();
    EXPECT_EQ(trimmed(t[0]), "C:\\QX-TERR\\FILES\\");
    EXPECT_EQ(trimmed(t[1]), "C:\\LEVEL3\\");
    EXPECT_EQ(trimmed(t[2]), "C:\\ACAD\\");
    c.apply_option_key('4');  // the same code as key 3
    EXPECT_EQ(c.cad_store, "");
    t = c.display_texts();
    // The file store still holds the 2 from the earlier key, so all three lines now show that
    // folder rather than the default text.
    EXPECT_EQ(t[1], t[0]);
    EXPECT_EQ(t[2], t[0]);
}

TEST(LaunchConfig, EachFlipChangesOneCodeAndOneLineAndUndoesItself) {
    const struct {
        char key;
        // A member pointer lets one loop check a different field for each key.
        std::string LaunchConfig::*code;
        const char* value;
        std::size_t line;
        const char* text;
    } flips[] = {
        {'5', &LaunchConfig::graphics_printer, "9", 3, "9 pin Epson"},
        {'6', &LaunchConfig::screen_mode, "e", 4, "EGA"},
        {'7', &LaunchConfig::description_toggle, "d", 5, "ON"},
        {'8', &LaunchConfig::printer_toggle, "p", 6, "ON"},
        {'9', &LaunchConfig::zenith_toggle, "z", 7, "ON"},
    };
    for (const auto& f : flips) {
        SCOPED_TRACE(f.key);
        LaunchConfig c;
        const auto before = c.display_texts();
        c.apply_option_key(f.key);
        EXPECT_EQ(c.*f.code, f.value);
        const auto after = c.display_texts();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t line = 0; line < after.size(); ++line) {
            if (line == f.line) {
                EXPECT_EQ(after[line],
                          std::string(f.text) + std::string(33 - std::strlen(f.text), ' '));
            } else {
                EXPECT_EQ(after[line], before[line]);
            }
        }
        c.apply_option_key(f.key);
        // Comparing the whole object also catches a second press that leaves some other field
        // changed.
        EXPECT_EQ(c, LaunchConfig{});
    }
}

TEST(LaunchConfig, OtherKeysChangeNothing) {
    LaunchConfig c;
    for (char key : std::string("01qQsSxH \r\x1b")) c.apply_option_key(key);
    EXPECT_EQ(c, LaunchConfig{});
}

// The control loop takes a key for an option key when the option table says so.
TEST(LaunchConfig, TheOptionKeysAreTwoToNine) {
    LaunchConfig c;
    for (char key : std::string("23456789")) EXPECT_TRUE(c.apply_option_key(key)) << key;
    for (char key : std::string("01qQsSxH \r\x1b")) EXPECT_FALSE(c.apply_option_key(key)) << key;
    // The null character needs its own call, since a string built from a literal stops at the
    // first one.
    EXPECT_FALSE(c.apply_option_key('\0'));
}

TEST(LaunchConfig, KeyNameRule) {
    // Accepted names run from 1 to 8 characters, here capitals, digits and hyphens; nine
    // characters, lowercase, dots, slashes and blanks fail.
    for (const char* good : {"Q", "QXS", "12345678", "-", "1-2", "A-Z09"}) {
        EXPECT_TRUE(is_valid_key_name(good)) << good;
    }
    for (const char* bad : {"", "123456789", "qxs", "A.B", "../X", "A B", "A/B", "\xdb"}) {
        EXPECT_FALSE(is_valid_key_name(bad)) << bad;
    }
}

}  // namespace
}  // namespace configqx
