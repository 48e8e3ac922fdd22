#include "posix/key_decoder.h"

#include <gtest/gtest.h>

namespace configqx {
namespace {

std::string scan_key(int code) {
    return std::string{'\0', static_cast<char>(code)};
}
const std::string kUnknown(1, '\0');
const std::string kEsc(1, '\x1b');

// Feeds all bytes at once, then lets the wait run out.
std::vector<std::string> decode(std::string_view bytes, KeyDecoder::Options options = {}) {
    KeyDecoder d(options);
    d.feed(bytes, 1000);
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
        EXPECT_EQ(decode(c.bytes), std::vector<std::string>{scan_key(c.scan)}) << c.bytes + 1;
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    for (const char* bytes : {"\x1b[Z", "\x1b[99~", "\x1b[?1;2c", "\x1bOM", "\x1b[[Z", "\x1bx",
                              "\x1b[201~", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13~"}) {
        EXPECT_EQ(decode(bytes), std::vector<std::string>{kUnknown}) << bytes + 1;
    }
}

TEST(KeyDecoder, PlainKeysBackspaceAndEnter) {
    EXPECT_EQ(decode("aZ1 \r"), (std::vector<std::string>{"a", "Z", "1", " ", "\r"}));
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
    d.feed("q", 1200);  // long after the wait: Esc, then q
    EXPECT_EQ(d.next_key(), kEsc);
    EXPECT_EQ(d.next_key(), "q");
}

TEST(KeyDecoder, SequenceSplitWithinTheWaitIsOneKey) {
    const std::string bytes = "\x1b[15~";
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        KeyDecoder d;
        d.feed(bytes.substr(0, split), 1000);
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
    EXPECT_EQ(decode("\xc3\xa9"), std::vector<std::string>{"\x82"});      // é
    EXPECT_EQ(decode("\xe2\x96\x88"), std::vector<std::string>{"\xdb"});  // █
    EXPECT_EQ(decode("\xe2\x82\xac"), std::vector<std::string>{"\xff"});  // € has no code
    EXPECT_EQ(decode("\xf0\x9f\x98\x80"
                     "a"),
              (std::vector<std::string>{"\xff", "a"}));
    EXPECT_EQ(decode("\xc3"
                     "a"),
              (std::vector<std::string>{"\xff", "a"}));  // broken
    EXPECT_EQ(decode("\xc0\x80"), (std::vector<std::string>{"\xff", "\xff"}));
    KeyDecoder::Options latin1;
    latin1.utf8 = false;
    EXPECT_EQ(decode("\xc3\xa9", latin1), (std::vector<std::string>{"\xc3", "\xa9"}));
}

const std::string kPasteStart(keyboard::kPasteStart);
const std::string kPasteEnd(keyboard::kPasteEnd);
constexpr std::size_t kPasteStartLength = 6;  // ESC [ 2 0 0 ~

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a terminal sends on its own, each as one key without a character,
// and bracketed pastes, whose characters come one key each.
const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
} kTerminalSequences[] = {
    {"X10 mouse report", "\x1b[M !S", {kUnknown}},
    {"X10 mouse report of any bytes", "\x1b[M\x1b\xff\x80q", {kUnknown, "q"}},
    {"SGR mouse report", "\x1b[<0;12;5M", {kUnknown}},
    {"CSI with intermediate", "\x1b[2 q", {kUnknown}},
    {"device attributes", "\x1b[>41;371;0c", {kUnknown}},
    {"OSC to BEL", "\x1b]11;rgb:0000/0000/0000\x07", {kUnknown}},
    {"OSC to ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {kUnknown}},
    {"DCS", "\x1bP1$r0m\x1b\\", {kUnknown}},
    {"APC", "\x1b_Gi=1;OK\x1b\\", {kUnknown}},
    {"PM", "\x1b^1;2 S\x1b\\", {kUnknown}},
    {"SOS", "\x1bXsq1\x1b\\", {kUnknown}},
    {"keys after a string", "\x1b]0;S\x07q", {kUnknown, "q"}},
    {"an Esc ends a string and starts anew", "\x1b]0;S\x1b[A", {kUnknown, scan_key(72)}},
    {"paste", "\x1b[200~ls -la\x1b[201~", {kPasteStart, "l", "s", " ", "-", "l", "a", kPasteEnd}},
    {"paste of control characters",
     "\x1b[200~a\r\x1b\x7f\x08\x1b[201~",
     {kPasteStart, "a", kUnknown, kUnknown, kUnknown, kUnknown, kPasteEnd}},
    {"paste of what begins like its end",
     "\x1b[200~\x1b[201S\x1b[201~",
     {kPasteStart, kUnknown, "[", "2", "0", "1", "S", kPasteEnd}},
    {"paste of a character in UTF-8",
     "\x1b[200~\xc3\xa9\x1b[201~",
     {kPasteStart, "\x82", kPasteEnd}},
    {"keys after a paste", "\x1b[200~S\x1b[201~q", {kPasteStart, "S", kPasteEnd, "q"}},
};

// Feeds the bytes in two pieces, `gap_ms` apart.
std::vector<std::string> decode_split(const std::string& bytes, std::size_t split, int gap_ms) {
    KeyDecoder d;
    d.feed(bytes.substr(0, split), 1000);
    d.tick(1000 + gap_ms);
    d.feed(bytes.substr(split), 1000 + gap_ms);
    d.tick(2000 + gap_ms);
    std::vector<std::string> keys;
    while (auto k = d.next_key()) keys.push_back(*k);
    return keys;
}

TEST(KeyDecoder, TerminalSequencesAreOneKeyAndPastesTheirCharacters) {
    for (const auto& c : kTerminalSequences) {
        EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
    }
}

TEST(KeyDecoder, TerminalSequencesSplitAtEveryByte) {
    const KeyDecoder::Options options;
    for (const auto& c : kTerminalSequences) {
        const bool paste = c.bytes.starts_with("\x1b[200~");
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            // Within the wait the split makes no difference.
            EXPECT_EQ(decode_split(c.bytes, split, options.escape_wait_ms - 1), c.keys)
                << c.name << " split " << split;
            // The wait ends a sequence, never a paste: the rest is read anew.
            const auto apart =
                paste && split >= kPasteStartLength
                    ? c.keys
                    : decode(c.bytes.substr(0, split)) + decode(c.bytes.substr(split));
            EXPECT_EQ(decode_split(c.bytes, split, options.escape_wait_ms), apart)
                << c.name << " split " << split << " with the wait between";
        }
    }
}

TEST(KeyDecoder, ASequenceEndsAtItsBoundAndTheKeysAfterItAreReadAgain) {
    const std::size_t bound = KeyDecoder::kMaxSequenceBytes;  // bytes after the Esc
    const struct {
        const char* introducer;
        char filler;
        const char* end;
    } kinds[] = {
        {"[", '1', "~"},    {"O", '1', "P"},    {"]", 'x', "\x07"}, {"P", 'x', "\x1b\\"},
        {"_", 'x', "\x07"}, {"^", 'x', "\x07"}, {"X", 'x', "\x07"},
    };
    for (const auto& k : kinds) {
        const std::string start = std::string("\x1b") + k.introducer;
        const std::string end = k.end;
        // Exactly as long as the bound, its last byte ending it: one key.
        const std::string longest = start + std::string(bound - 1 - end.size(), k.filler) + end;
        EXPECT_EQ(decode(longest + "q"), (std::vector<std::string>{kUnknown, "q"})) << k.introducer;
        // One byte longer: the bound ends it, and the byte after is a key.
        EXPECT_EQ(decode(start + std::string(bound - 1, k.filler) + "q"),
                  (std::vector<std::string>{kUnknown, "q"}))
            << k.introducer;
        // A sequence that never ends gives back the keyboard.
        const auto keys = decode(start + std::string(3 * bound, k.filler));
        ASSERT_EQ(keys.size(), 1 + 3 * bound - (bound - 1)) << k.introducer;
        EXPECT_EQ(keys.back(), std::string(1, k.filler)) << k.introducer;
    }
}

TEST(KeyDecoder, AnySplitOfAStreamGivesTheSameKeys) {
    const std::string stream =
        "ab\x1b[A\x1bOP\xc3\xa9\x7f\x1b[3;5~\x1b[[Cz\x1b[1;2;3H\x1b]11;rgb:0/0/0\x07\x1b[M !S"
        "\x1b[200~ls\r\x1b[201~q";
    const auto whole = decode(stream);
    for (std::size_t a = 0; a <= stream.size(); ++a) {
        for (std::size_t b = a; b <= stream.size(); ++b) {
            KeyDecoder d;
            d.feed(stream.substr(0, a), 1000);
            d.feed(stream.substr(a, b - a), 1010);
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
