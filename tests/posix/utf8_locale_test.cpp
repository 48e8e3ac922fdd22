/*
 * Runs locale_is_utf8 over a table of values for the three locale variables and checks which
 * combinations count as UTF-8.
 */
#include "posix/utf8_locale.h"

#include <gtest/gtest.h>

namespace configqx {
namespace {

TEST(Utf8Locale, TheFirstSetVariableNamesTheCharacterSet) {
    // The part after the dot and before any @ decides, in capitals or small letters, with or
    // without the hyphen. "UTF" and "UTF-16" only begin alike and do not count, nor does utf8
    // after the @.
    const struct {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},
        {nullptr, nullptr, "de_DE.UTF-8@euro", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, "de_DE.ISO-8859-1", false},
        {nullptr, nullptr, "en_US.UTF-16", false},
        {nullptr, nullptr, "en_US.UTF", false},
        {nullptr, nullptr, "ja_JP.eucJP@utf8", false},
        {"C", nullptr, "C.UTF-8", false},
        {"C.UTF-8", "C", "C", true},
        {"", "C.UTF-8", "C", true},
        {nullptr, "POSIX", "C.UTF-8", false},
        {"", "", "C.UTF-8", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace configqx
