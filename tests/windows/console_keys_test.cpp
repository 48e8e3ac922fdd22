/*
 * Checks how one Windows key event becomes a key text: a character byte, a zero byte with a scan
 * code, or nothing. The events are built by hand, so no console is needed. A helper fills in a key
 * press, and releases are passed to the function directly.
 */
#include "windows/console_keys.h"

#include <gtest/gtest.h>

namespace configqx {
namespace {

// Bits of the control key state in a Windows key event, which can be combined, as for AltGr below.
constexpr std::uint32_t kLeftAlt = 0x02, kRightAlt = 0x01, kLeftCtrl = 0x08;
constexpr std::uint32_t kEnhanced = 0x100, kShift = 0x10;

std::optional<std::string> key(std::uint16_t vk, char16_t ch, std::uint32_t control = 0,
                               std::uint16_t scan = 0) {
    return console_key_text({true, vk, scan, ch, control});
}
// The braces build a string of exactly two bytes; made from a C string, it would end at the zero.
std::string scan_key(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

TEST(ConsoleKeys, CursorAndFunctionKeysGiveZeroAndThePcScanCode) {
    // The scan codes are not in one run: F10 (0x79) gives 68, but F11 (0x7A) gives 133.
    const struct {
        std::uint16_t vk;
        int scan;
    } cases[] = {
        {0x26, 72}, {0x28, 80}, {0x25, 75},  {0x27, 77},  {0x24, 71},
        {0x23, 79}, {0x21, 73}, {0x22, 81},  {0x2D, 82},  {0x2E, 83},
        {0x70, 59}, {0x79, 68}, {0x7A, 133}, {0x7B, 134}, {0x73, 62},
    };
    for (const auto& c : cases) {
        // With and without the enhanced flag, which some consoles leave out,
        // and whatever scan code the console made up.
        EXPECT_EQ(key(c.vk, 0), scan_key(c.scan)) << c.vk;
        EXPECT_EQ(key(c.vk, 0, kEnhanced, 0x1234), scan_key(c.scan)) << c.vk;
    }
}

TEST(ConsoleKeys, KeysWithACharacterGiveTheirCodePage437Byte) {
    EXPECT_EQ(key('Q', u'q'), "q");
    EXPECT_EQ(key('Q', u'Q', kShift), "Q");
    EXPECT_EQ(key('1', u'1'), "1");
    EXPECT_EQ(key(0xBD, u'-'), "-");
    EXPECT_EQ(key(0xDE, u'\u00e4'), "\x84");  // ä
    EXPECT_EQ(key(0x41, u'\u20ac'), "\xff");  // € is not in code page 437
    EXPECT_EQ(key('A', u'\x01', kLeftCtrl), "\x01");
}

TEST(ConsoleKeys, EnterBackspaceAndEscWithOrWithoutTheirCharacter) {
    EXPECT_EQ(key(0x0D, u'\r'), "\r");
    EXPECT_EQ(key(0x0D, 0), "\r");
    EXPECT_EQ(key(0x08, u'\b'), "\b");
    EXPECT_EQ(key(0x08, 0), "\b");
    EXPECT_EQ(key(0x1B, u'\x1b'), "\x1b");
    EXPECT_EQ(key(0x1B, 0), "\x1b");
    EXPECT_EQ(key(0x09, u'\t'), "\t");
}

TEST(ConsoleKeys, AltWithAKeyHasNoCharacterButAltGrTypesOne) {
    // The event carries 'q', yet Alt makes it a command key, so the result holds the scan code
    // instead. Ctrl and right Alt together are AltGr, and there the character wins.
    EXPECT_EQ(key('Q', u'q', kLeftAlt, 0x10), scan_key(0x10));
    EXPECT_EQ(key('S', u's', kRightAlt, 0x1F), scan_key(0x1F));
    EXPECT_EQ(key('Q', u'@', kLeftCtrl | kRightAlt, 0x10), "@");
}

TEST(ConsoleKeys, ReleasesModifiersAndLowSurrogatesGiveNothing) {
    EXPECT_EQ(console_key_text({false, 'Q', 0x10, u'q', 0}), std::nullopt);
    for (std::uint16_t vk : {0x10, 0x11, 0x12, 0x14, 0x90, 0x91, 0x5B, 0x5C, 0x5D}) {
        EXPECT_EQ(key(vk, 0), std::nullopt) << vk;
    }
    // A character beyond 16 bits comes as two events; one byte for the first and nothing for the
    // second make it a single key.
    EXPECT_EQ(key(0, u'\xd83d'), "\xff");  // the high half stands for the character
    EXPECT_EQ(key(0, u'\xde00'), std::nullopt);
}

TEST(ConsoleKeys, AnUnknownKeyWithoutCharacterIsZeroAndItsScanCodeOrZeroAlone) {
    EXPECT_EQ(key(0x13, 0, 0, 0x45), scan_key(0x45));  // Pause
    // The length is given because the literal "\0" would make an empty string, which is not the
    // single zero byte expected here.
    EXPECT_EQ(key(0xFF, 0), std::string(1, '\0'));
}

}  // namespace
}  // namespace configqx
