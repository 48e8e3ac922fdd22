/*
 * Checks RawMode on a pseudo-terminal of its own, then locale_is_utf8 against a table of values.
 * RawMode goes through construction, enter(), suspend(), resume() and destruction in that order,
 * and the settings are read back from the slave after each step.
 */
#include "posix/terminal_setup.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace configqx {
namespace {

// Goes field by field, as a memcmp of the whole structs would also compare padding bytes.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A failed read is reported but does not stop the test; the caller then gets zeroed settings.
termios settings_of(int fd) {
    termios now{};
    EXPECT_EQ(::tcgetattr(fd, &now), 0);
    return now;
}

// The terminal changes only on enter(), so the crash handler can learn the
// settings before there is anything to restore.
TEST(RawMode, ChangesTheTerminalOnlyWhenEnteredAndRestoresItExactly) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const termios before = settings_of(slave);
    {
        // The inner block ends raw's life while the slave is still open, so that the last
        // comparison sees what the destructor left.
        RawMode raw(slave);
        ASSERT_TRUE(raw.ok());
        EXPECT_TRUE(same_settings(settings_of(slave), before));
        EXPECT_TRUE(same_settings(raw.original(), before));

        ASSERT_TRUE(raw.enter());
        const termios entered = settings_of(slave);
        EXPECT_EQ(entered.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_NE(entered.c_lflag & ISIG, 0u);  // Ctrl-C, Ctrl-\ and Ctrl-Z still work

        raw.suspend();
        EXPECT_TRUE(same_settings(settings_of(slave), before));
        raw.resume();
        // Only a difference from before is asked for, not equality with entered.
        EXPECT_FALSE(same_settings(settings_of(slave), before));
    }
    EXPECT_TRUE(same_settings(settings_of(slave), before));
    ::close(slave);
    ::close(master);
}

TEST(Utf8Locale, TheFirstSetVariableNamesTheCharacterSet) {
    // The first value that is neither null nor empty decides alone: "C" in lc_all hides the UTF-8
    // in lang, while "" in lc_all passes the choice on to lc_ctype.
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
        // A null is printed as "-", since a null char pointer must not go to a stream.
        EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace configqx
