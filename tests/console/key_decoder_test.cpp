/*
 * Feeds terminal bytes with made-up times in milliseconds to KeyDecoder and checks the keys that
 * come out. A plain key is one character, a cursor or function key is a zero byte and a scan code,
 * and an unknown sequence is a single zero byte. A lone Esc looks like the start of a sequence, so
 * it is held until more bytes arrive or the wait runs out, which tick or a later feed brings
 * about.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

namespace configqx {
namespace {

// The braces list two characters, so the leading zero byte is kept; a plain C string would end
// there.
std::string scan_key(int code) {
    return std::string{'\0', static_cast<char>(code)};
}
const std::string kUnknown(1, '\0');
const std::string kEsc(1, '\x1b');

// Feeds all bytes at once, then lets the wait run out.
std::vector<std::string> decode(std::string_view bytes, KeyDecoder::Options options = {}) {
    KeyDecoder d(options);
    d.feed(bytes, 1000);
    // This is exactly the deadline, so an Esc or a sequence still open at the end is settled
    // before the keys are read.
    d.tick(1000 + options.escape_wait_ms);
    std::vector<std::string> keys;
    while (auto k = d.next_key()) keys.push_back(*k);
    return keys;
}

TEST(KeyDecoder, CursorAndFunctionKeysInEveryEncoding) {
    const struct {
        const char* bytes;
        int scan;
    } cases[] = {
        {"\x1b[A", 72},    {"\x1b[B", 80},    {"\x1b[C", 77},    {"\x1b[D", 75},
        {"\x1bOA", 72},    {"\x1bOD", 75},    {"\x1b[H", 71},    {"\x1b[F", 79},
        {"\x1bOH", 71},    {"\x1bOF", 79},    {"\x1b[1~", 71},   {"\x1b[4~", 79},
        {"\x1b[7~", 71},   {"\x1b[8~", 79},   {"\x1b[2~", 82},   {"\x1b[3~", 83},
        {"\x1b[5~", 73},   {"\x1b[6~", 81},   {"\x1bOP", 59},    {"\x1bOQ", 60},
        {"\x1bOR", 61},    {"\x1bOS", 62},    {"\x1b[11~", 59},  {"\x1b[12~", 60},
        {"\x1b[13~", 61},  {"\x1b[14~", 62},  {"\x1b[15~", 63},  {"\x1b[17~", 64},
        {"\x1b[18~", 65},  {"\x1b[19~", 66},  {"\x1b[20~", 67},  {"\x1b[21~", 68},
        {"\x1b[23~", 133}, {"\x1b[24~", 134}, {"\x1b[[A", 59},   {"\x1b[[B", 60},
        {"\x1b[[E", 63},   {"\x1b[1;5A", 72}, {"\x1b[1;2C", 77}, {"\x1b[3;5~", 83},
        {"\x1b[6;3~", 81}, {"\x1b[1;2P", 59}, {"\x1bO2S", 62},   {"\x1b[15;5~", 63},
    };
    for (const auto& c : cases) {
        // The + 1 leaves the Esc byte out of the failure message.
        EXPECT_EQ(decode(c.bytes), std::vector<std::string>{scan_key(c.scan)}) << c.bytes + 1;
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    for (const char* bytes : {"\x1b[Z", "\x1b[99~", "\x1b[?1;2c", "\x1bOM", "\x1b[[Z", "\x1bx",
                              "\x1b[200~", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13~"}) {
        EXPECT_EQ(decode(bytes), std::vector<std::string>{kUnknown}) << bytes + 1;
    }
}

TEST(KeyDecoder, PlainKeysBackspaceAndEnter) {
    EXPECT_EQ(decode("aZ1 \r"), (std::vector<std::string>{"a", "Z", "1", " ", "\r"}));
    // Terminals differ in which of these two bytes Backspace sends; both come out as the same key.
    EXPECT_EQ(decode("\x7f\x08"), (std::vector<std::string>{"\x08", "\x08"}));
    KeyDecoder::Options ctrl_h_erase;
    ctrl_h_erase.erase_char = 8;
    EXPECT_EQ(decode("\x7f\x08", ctrl_h_erase), (std::vector<std::string>{"\x08", "\x08"}));
}

TEST(KeyDecoder, LoneEscWaitsThenComesAlone) {
    KeyDecoder d;
    d.feed("\x1b", 1000);
    EXPECT_FALSE(d.next_key());
    ASSERT_TRUE(d.deadline());
    // The default wait is 50 ms, counted from the feed at 1000.
    EXPECT_EQ(*d.deadline(), 1050);
    d.tick(1049);
    EXPECT_FALSE(d.next_key());
    d.tick(1050);
    EXPECT_EQ(d.next_key(), kEsc);
    EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoder, EscThenALetterLaterAreTwoKeys) {
    KeyDecoder d;
    d.feed("\x1b", 1000);
    // No tick comes between the two feeds, so this feed must notice by its own time that the wait
    // is over before it takes the q.
    d.feed("q", 1200);  // long after the wait: Esc, then q
    EXPECT_EQ(d.next_key(), kEsc);
    EXPECT_EQ(d.next_key(), "q");
}

TEST(KeyDecoder, SequenceSplitWithinTheWaitIsOneKey) {
    const std::string bytes = "\x1b[15~";
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        KeyDecoder d;
        d.feed(bytes.substr(0, split), 1000);
        // At 1040 the wait, which ends at 1050, is still running, so no part of the sequence may
        // come out as a key yet.
        d.tick(1040);
        EXPECT_FALSE(d.has_key()) << split;
        d.feed(bytes.substr(split), 1040);
        EXPECT_EQ(d.next_key(), scan_key(63)) << split;
        EXPECT_FALSE(d.next_key());
    }
}

TEST(KeyDecoder, SequenceCutOffByTheWaitIsSwallowed) {
    KeyDecoder d;
    d.feed("\x1b[1", 1000);
    d.tick(1100);
    EXPECT_EQ(d.next_key(), kUnknown);
    d.feed("~", 1200);  // what is left over arrives later as a plain key
    EXPECT_EQ(d.next_key(), "~");
}

TEST(KeyDecoder, TwoEscapesAndEscBeforeASequence) {
    EXPECT_EQ(decode("\x1b\x1b"), (std::vector<std::string>{kEsc, kEsc}));
    EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<std::string>{kEsc, scan_key(72)}));
    EXPECT_EQ(decode("\x1b[A\x1b[B"), (std::vector<std::string>{scan_key(72), scan_key(80)}));
    // A control character breaks a sequence off; it is still a key.
    EXPECT_EQ(decode("\x1b[1\r"), (std::vector<std::string>{kUnknown, "\r"}));
}

TEST(KeyDecoder, Utf8CharactersAreOneKeyAboveAscii) {
    // The result is the character's code in code page 437, with 0xff for one that has none there.
    EXPECT_EQ(decode("\xc3\xa9"), std::vector<std::string>{"\x82"});      // é
    EXPECT_EQ(decode("\xe2\x96\x88"), std::vector<std::string>{"\xdb"});  // █
    EXPECT_EQ(decode("\xe2\x82\xac"), std::vector<std::string>{"\xff"});  // € has no code
    EXPECT_EQ(decode("\xf0\x9f\x98\x80"
                     "a"),
              (std::vector<std::string>{"\xff", "a"}));
    // The a cannot continue the character, so the broken start gives 0xff and the a remains a key
    // of its own.
    EXPECT_EQ(decode("\xc3"
                     "a"),
              (std::vector<std::string>{"\xff", "a"}));  // broken
    // This overlong form of zero is not valid UTF-8, and each of its two bytes counts as a broken
    // character.
    EXPECT_EQ(decode("\xc0\x80"), (std::vector<std::string>{"\xff", "\xff"}));
    KeyDecoder::Options latin1;
    latin1.utf8 = false;
    EXPECT_EQ(decode("\xc3\xa9", latin1), (std::vector<std::string>{"\xc3", "\xa9"}));
}

TEST(KeyDecoder, AnySplitOfAStreamGivesTheSameKeys) {
    const std::string stream = "ab\x1b[A\x1bOP\xc3\xa9\x7f\x1b[3;5~\x1b[[Cz\x1b[1;2;3H";
    const auto whole = decode(stream);
    // The stream has 30 bytes, so the two cuts give 496 ways to split it, with empty pieces among
    // them.
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        for (std::size_t b = a; b <= stream.size(); ++b) {
            KeyDecoder d;
            d.feed(stream.substr(0, a), 1000);
            d.feed(stream.substr(a, b - a), 1010);
            // All three pieces arrive within 20 ms, so no cut outlasts the wait; the tick at 2000
            // settles anything still open.
            d.feed(stream.substr(b), 1020);
            d.tick(2000);
            std::vector<std::string> keys;
            while (auto k = d.next_key()) keys.push_back(*k);
            ASSERT_EQ(keys, whole) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace configqx
