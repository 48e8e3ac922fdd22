#include "posix/key_decoder.h"

#include <gtest/gtest.h>

#include "support/key_scripts.h"

namespace configqx {
namespace {

std::string scan_key(int code) {
    return std::string{'\0', static_cast<char>(code)};
}
const std::string kUnknown(1, '\0');
const std::string kEsc(1, '\x1b');

std::vector<std::string> drain(KeyDecoder& d) {
    std::vector<std::string> keys;
    while (auto k = d.next_key()) keys.push_back(*k);
    return keys;
}

// Feeds all bytes at once, then lets every wait run out.
std::vector<std::string> decode(std::string_view bytes, KeyDecoder::Options options = {}) {
    KeyDecoder d(options);
    d.feed(bytes, 1000);
    d.tick(1000 + options.silence_ms);
    return drain(d);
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

TEST(KeyDecoder, ASequenceGoesOnAfterAPauseAndALongSilenceDropsIt) {
    const KeyDecoder::Options options;
    KeyDecoder d;
    d.feed("\x1b[1", 1000);
    d.tick(1100);  // a slow link: the sequence waits for the rest
    EXPECT_FALSE(d.has_key());
    ASSERT_TRUE(d.deadline());
    EXPECT_EQ(*d.deadline(), 1000 + options.silence_ms);
    d.feed("~", 1000 + options.silence_ms - 1);
    EXPECT_EQ(drain(d), std::vector<std::string>{scan_key(71)});

    d.feed("\x1b[1", 5000);
    d.tick(5000 + options.silence_ms);  // nothing came: dropped as one key
    EXPECT_EQ(drain(d), std::vector<std::string>{kUnknown});
    EXPECT_FALSE(d.deadline());
    d.feed("~", 9000);  // what is left over arrives later as a plain key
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
    {"8-bit CSI",
     "\x9b"
     "1;5A",
     {scan_key(72)}},
    {"8-bit CSI of a report", "\x9b?1;2c", {kUnknown}},
    {"8-bit SS3", "\x8fP", {scan_key(59)}},
    {"8-bit OSC to 8-bit ST",
     "\x9d"
     "11;rgb:ffff/ffff/ffff\x9c",
     {kUnknown}},
    {"8-bit OSC to BEL",
     "\x9d"
     "0;QS\x07q",
     {kUnknown, "q"}},
    {"8-bit DCS to ST",
     "\x90"
     "1$r0mS\x1b\\",
     {kUnknown}},
    {"8-bit APC, PM and SOS", "\x9fGS\x9c\x9eQ\x9c\x98s\x9c", {kUnknown, kUnknown, kUnknown}},
    {"8-bit mouse report", "\x9bM !S", {kUnknown}},
    {"CSI in UTF-8",
     "\xc2\x9b"
     "1;5A",
     {scan_key(72)}},
    {"OSC in UTF-8 to ST in UTF-8",
     "\xc2\x9d"
     "0;S\xc2\x9c"
     "q",
     {kUnknown, "q"}},
    {"DCS in UTF-8 to the 8-bit ST",
     "\xc2\x90"
     "1$r0mS\x9c",
     {kUnknown}},
    {"a string's UTF-8 content holds 0x9C", "\x1b]0;\xe2\x9c\x9cS\xc5\x9c\x07q", {kUnknown, "q"}},
    {"an 8-bit control in a paste",
     "\x1b[200~\x9bS\xc2\x9dQ\x1b[201~",
     {kPasteStart, kUnknown, "S", kUnknown, "Q", kPasteEnd}},
    {"mode 1005 mouse report at column 95", "\x1b[M \x7f!", {kUnknown}},
    {"mode 1005 mouse report at column 96", "\x1b[M \xc2\x80!", {kUnknown}},
    {"mode 1005 mouse report at row 96", "\x1b[M !\xc2\x80q", {kUnknown, "q"}},
    {"mode 1005 mouse report of a wheel far out",
     "\x1b[M\xc2\x80\xdf\xbf\xdf\xbfS",
     {kUnknown, "S"}},
};

// Feeds the bytes in two pieces, `gap_ms` apart, then lets every wait run out.
std::vector<std::string> decode_split(const std::string& bytes, std::size_t split, int gap_ms) {
    const KeyDecoder::Options options;
    KeyDecoder d;
    d.feed(bytes.substr(0, split), 1000);
    d.tick(1000 + gap_ms);
    d.feed(bytes.substr(split), 1000 + gap_ms);
    d.tick(1000 + gap_ms + options.silence_ms);
    return drain(d);
}

// Pauses of a slow link: from the Esc wait up to just short of the silence
// that drops a sequence.
std::vector<int> slow_link_gaps_ms() {
    const KeyDecoder::Options options;
    return {options.escape_wait_ms, 80, options.silence_ms - 1};
}

// After a pause of `gap_ms` at `split`: the keys of the two pieces read
// apart, where the pause ends what the first piece began, else the keys
// of the whole. A long silence ends a sequence or a paste, and the short
// wait only the Esc a sequence begins with.
std::vector<std::string> expected_after_pause(const std::string& bytes, std::size_t split,
                                              int gap_ms, const std::vector<std::string>& whole) {
    const KeyDecoder::Options options;
    const bool esc_alone = split == 1 && bytes[0] == '\x1b';
    // The Esc is the Esc key, and the sequence it began still one key.
    const std::string_view introducers = "[O]P_^X";
    if (esc_alone && gap_ms < options.silence_ms && introducers.find(bytes[1]) != std::string::npos)
        return std::vector<std::string>{kEsc} + whole;
    const bool ended = gap_ms >= options.silence_ms || esc_alone;
    if (!ended) return whole;
    return decode(bytes.substr(0, split)) + decode(bytes.substr(split));
}

TEST(KeyDecoder, TerminalSequencesAreOneKeyAndPastesTheirCharacters) {
    for (const auto& c : kTerminalSequences) {
        EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
    }
}

// Mode 1005 sends each value plus 32 as one UTF-8 character: a report is
// one key at every column and row up to 2015, whatever follows it.
std::string utf8_of(std::uint32_t value) {
    if (value < 0x80) return std::string(1, static_cast<char>(value));
    return {static_cast<char>(0xC0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3F))};
}

TEST(KeyDecoder, Mode1005MouseReportsAreOneKeyAtEveryCoordinate) {
    for (bool utf8 : {true, false}) {
        KeyDecoder::Options options;
        options.utf8 = utf8;
        for (std::uint32_t coordinate = 1; coordinate <= 2015; ++coordinate) {
            const std::uint32_t other = 2016 - coordinate;
            const std::string report =
                "\x1b[M" + utf8_of(32 + 3) + utf8_of(32 + coordinate) + utf8_of(32 + other);
            EXPECT_EQ(decode(report + "S", options), (std::vector<std::string>{kUnknown, "S"}))
                << "column " << coordinate << " row " << other << (utf8 ? "" : " (not UTF-8)");
        }
    }
}

TEST(KeyDecoder, EightBitControlsOnATerminalNotInUtf8) {
    KeyDecoder::Options latin1;
    latin1.utf8 = false;
    const struct {
        const char* bytes;
        std::vector<std::string> keys;
    } cases[] = {
        {"\x9b"
         "1;5A",
         {scan_key(72)}},
        {"\x9d"
         "0;\xe2S\x9cq",
         {kUnknown, "q"}},  // the byte 0x9C ends the string
        {"\x90"
         "1$r0mS\x1b\\q",
         {kUnknown, "q"}},
        {"\x9bM\xff\xa0\xa1q", {kUnknown, "q"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, latin1), c.keys) << c.bytes + 1;
}

TEST(KeyDecoder, TerminalSequencesSplitAtEveryByte) {
    const KeyDecoder::Options options;
    std::vector<int> gaps = slow_link_gaps_ms();
    gaps.push_back(options.silence_ms);
    for (const auto& c : kTerminalSequences) {
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            // Within the wait the split makes no difference.
            EXPECT_EQ(decode_split(c.bytes, split, options.escape_wait_ms - 1), c.keys)
                << c.name << " split " << split;
            for (int gap : gaps) {
                EXPECT_EQ(decode_split(c.bytes, split, gap),
                          expected_after_pause(c.bytes, split, gap, c.keys))
                    << c.name << " split " << split << " with a pause of " << gap << " ms";
            }
        }
    }
}

// What a terminal or a multiplexer may send, longer than any key: each is
// one key however long, and nothing in it is a command.
std::string repeated(std::size_t n, const char* pattern) {
    std::string s;
    while (s.size() < n) s += pattern;
    s.resize(n);
    return s;
}

const struct {
    const char* name;
    std::string bytes;
} kLongSequences[] = {
    {"clipboard OSC 52 to BEL", "\x1b]52;c;" + repeated(300, "U1FxcQ==") + "S\x07"},
    {"clipboard OSC 52 to ST", "\x1b]52;c;" + repeated(300, "cVNRcw") + "Q\x1b\\"},
    {"DCS of 260 bytes", "\x1bP" + repeated(260, "1$r0;S") + "S\x1b\\"},
    {"APC of 10000 bytes", "\x1b_" + repeated(10000, "Gq;s") + "\x07"},
    {"PM with control characters", "\x1b^" + repeated(400, "q\r\x7f\x08") + "\x07"},
    {"SOS of bytes above 127", "\x1bX" + repeated(300, "\xc3\xa9\xff\x80") + "\x1b\\"},
    {"CSI of 2000 digits", "\x1b[" + repeated(2000, "1") + "S"},
    {"CSI of 2000 parameters", "\x1b[" + repeated(2000, "1;") + "q"},
    {"CSI with 300 intermediate bytes", "\x1b[1" + repeated(300, " !") + "h"},
    {"SS3 of 500 digits", "\x1bO" + repeated(500, "2") + "S"},
};

TEST(KeyDecoder, ALongSequenceIsOneKeyWholeSplitAndWithPauses) {
    const std::vector<std::string> one_key{kUnknown};
    for (const auto& c : kLongSequences) {
        EXPECT_EQ(decode(c.bytes), one_key) << c.name;
        EXPECT_EQ(decode(c.bytes + "q"), (std::vector<std::string>{kUnknown, "q"})) << c.name;
        for (std::size_t split = 1; split < c.bytes.size(); split += split < 20 ? 1 : 97) {
            for (int gap : slow_link_gaps_ms()) {
                EXPECT_EQ(decode_split(c.bytes, split, gap),
                          expected_after_pause(c.bytes, split, gap, one_key))
                    << c.name << " split " << split << " with a pause of " << gap << " ms";
            }
        }
        // Byte by byte, a pause of a slow link before each after the Esc's.
        KeyDecoder d;
        std::int64_t at = 1000;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            at += i == 0 ? 0 : i == 1 ? 1 : 1500;
            d.tick(at);
            d.feed(c.bytes.substr(i, 1), at);
        }
        d.tick(at + KeyDecoder::Options{}.silence_ms);
        EXPECT_EQ(drain(d), one_key) << c.name << " byte by byte";
    }
}

TEST(KeyDecoder, ASequenceWithoutItsEndIsDroppedAfterALongSilenceAndTheKeysAfterItAreKeys) {
    const KeyDecoder::Options options;
    const struct {
        const char* start;
        const char* more;  // a byte that goes on with it, not ending it
    } kinds[] = {
        {"\x1b]52;c;", "S"}, {"\x1bP", "S"},   {"\x1b_", "q"},  {"\x1b^", "S"},
        {"\x1bX", "q"},      {"\x1b[1;", "5"}, {"\x1bO2", "5"},
    };
    for (const auto& k : kinds) {
        const std::string unfinished = k.start + std::string(300, '9');
        KeyDecoder d;
        d.feed(unfinished, 1000);
        d.feed(k.more, 1000 + options.silence_ms - 1);  // still inside
        d.tick(1000 + 2 * options.silence_ms - 2);
        EXPECT_FALSE(d.has_key()) << k.start + 1;
        d.tick(1000 + 2 * options.silence_ms - 1);
        EXPECT_EQ(drain(d), std::vector<std::string>{kUnknown}) << k.start + 1;
        // Keys after the silence are keys, also a BEL or an ST that was
        // meant to end the string.
        d.feed("\x07S\x1b\\", 9000);
        d.tick(9000 + options.silence_ms);
        EXPECT_EQ(drain(d), (std::vector<std::string>{"\x07", "S", kUnknown})) << k.start + 1;
        EXPECT_FALSE(d.deadline());
    }
}

// A paste whose end never comes (the link lost mid-paste) ends at the
// long silence too: the keys after it are keys, not pasted text.
TEST(KeyDecoder, APasteWithoutItsEndEndsAfterALongSilence) {
    const KeyDecoder::Options options;
    KeyDecoder d;
    d.feed("\x1b[200~ab", 1000);
    d.feed("\xc3", 1000 + options.silence_ms - 1);  // still inside, half a character
    d.tick(1000 + 2 * options.silence_ms - 2);
    EXPECT_EQ(drain(d), (std::vector<std::string>{kPasteStart, "a", "b"}));
    d.tick(1000 + 2 * options.silence_ms - 1);
    EXPECT_EQ(drain(d), (std::vector<std::string>{std::string(1, '\xff'), kPasteEnd}));
    EXPECT_FALSE(d.deadline());
    d.feed("q\r", 9000);
    EXPECT_EQ(drain(d), (std::vector<std::string>{"q", "\r"}));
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
