/*
 * Tests the reading of compiled terminfo entries, both from bytes handed to parse_terminfo and
 * from files that find_terminfo looks up. compiled_entry builds an entry in memory around the
 * booleans from booleans_with_bce. The parsing test passes such entries in directly; the folder
 * test writes them under a temporary root and tells by erases_in_colour which file was found. The
 * test in between needs the system's own entries to be installed.
 */
#include "posix/terminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::TempDirectory;

// Low byte first, whatever the machine's own order: 0432, which is 0x11A, becomes 1A 01, and -1
// becomes FF FF.
void put_short(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A compiled entry as the terminfo compiler lays it out: header, names,
// booleans, a byte to an even offset, numbers, string offsets and table.
std::string compiled_entry(int magic, const std::string& names, const std::string& booleans,
                           int numbers = 3, int strings = 2) {
    // 01036 marks the format with 32-bit numbers; the counts and string offsets stay at 16 bits in
    // both.
    const int number_bytes = magic == 01036 ? 4 : 2;
    std::string out;
    put_short(out, magic);
    // The size counts the NUL that ends the names, so "xterm" gives 6.
    put_short(out, static_cast<int>(names.size() + 1));
    put_short(out, static_cast<int>(booleans.size()));
    put_short(out, numbers);
    put_short(out, strings);
    put_short(out, 4);  // string table: "\x1b[H" and its NUL
    out += names;
    out += '\0';
    out += booleans;
    // With a header of 12 bytes, "xterm" and its NUL and 37 booleans end at 55, so one byte of
    // padding puts the numbers at 56. "abcdef" ends at 56 and gets none, which is why the cases
    // below have a name of even length.
    if (out.size() % 2 != 0) out += '\0';
    for (int i = 0; i < numbers; ++i) out += std::string(number_bytes, i == 0 ? '\x50' : '\0');
    // The first string starts at offset 0 of the table; -1 marks the others as absent.
    put_short(out, 0);
    for (int i = 1; i < strings; ++i) put_short(out, -1);
    out += std::string("\x1b[H", 3) + '\0';
    return out;
}

// bce has place 28, counted from 0, so a count of 28 or less gives booleans that end before it.
std::string booleans_with_bce(char bce, std::size_t count = 37) {
    std::string b(count, '\0');
    if (count > 28) b[28] = bce;
    return b;
}

TEST(Terminfo, BceFromTheBooleansInBothFormats) {
    // In the case with fewer booleans all 20 are set, yet the answer is false: a bce beyond the
    // end counts as absent and does not make the entry invalid.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<bool> erases_in_colour;  // nothing: no entry
    } cases[] = {
        {"legacy, bce set", compiled_entry(0432, "xterm|x", booleans_with_bce(1)), true},
        {"legacy, bce absent", compiled_entry(0432, "screen|s", booleans_with_bce(0)), false},
        {"legacy, bce cancelled", compiled_entry(0432, "screen|s", booleans_with_bce(-2)), false},
        {"extended, bce set", compiled_entry(01036, "xterm-direct|d", booleans_with_bce(1)), true},
        {"extended, bce absent", compiled_entry(01036, "tmux|t", booleans_with_bce(0)), false},
        {"names of even length", compiled_entry(0432, "abcdef", booleans_with_bce(1)), true},
        {"fewer booleans than bce's place", compiled_entry(0432, "vt52", std::string(20, 1)),
         false},
        {"no booleans", compiled_entry(0432, "dumb", ""), false},
        {"another magic", compiled_entry(0433, "xterm", booleans_with_bce(1)), std::nullopt},
        {"short header", std::string("\x1a\x01\x05\x00", 4), std::nullopt},
        {"cut off in its string table",
         compiled_entry(0432, "xterm", booleans_with_bce(1)).substr(0, 60), std::nullopt},
        {"negative count",
         [] {
             std::string e = compiled_entry(0432, "xterm", booleans_with_bce(1));
             // Byte 7 is the high byte of the number count, so 3 becomes 0xFF03, which is -253 as
             // a signed 16-bit value.
             e[7] = '\xff';
             return e;
         }(),
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto entry = parse_terminfo(c.bytes);
        // Stops at a mismatch, so that below the expected value is read only where there is one.
        ASSERT_EQ(entry.has_value(), c.erases_in_colour.has_value()) << c.name;
        if (entry) {
            EXPECT_EQ(entry->erases_in_colour, *c.erases_in_colour) << c.name;
        }
    }
}

// The system's own entries, as the terminal emulators this program meets
// install them: xterm and st erase in colour, GNU screen and tmux do not.
TEST(Terminfo, TheSystemsEntries) {
    const TerminfoPlaces nowhere_else;
    const struct {
        const char* term;
        bool erases_in_colour;
    } cases[] = {
        {"xterm", true},   {"xterm-256color", true},   {"rxvt-unicode", true},   {"linux", true},
        {"screen", false}, {"screen-256color", false}, {"tmux-256color", false}, {"vt100", false},
    };
    for (const auto& c : cases) {
        auto entry = find_terminfo(c.term, nowhere_else);
        ASSERT_TRUE(entry) << c.term;
        EXPECT_EQ(entry->erases_in_colour, c.erases_in_colour) << c.term;
    }
    EXPECT_FALSE(find_terminfo("no-such-terminal", nowhere_else));
    // The name becomes part of a path, so one with slashes must not find anything by walking
    // through folders; the empty name has no first letter to pick a subfolder by.
    EXPECT_FALSE(find_terminfo("../x/xterm", nowhere_else));
    EXPECT_FALSE(find_terminfo("", nowhere_else));
}

// The folders come first, as ofstream makes none. The stream is a temporary, so the file is closed
// before the function returns and a lookup can read all of it.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Terminfo, FoldersInOrderAndBothSubfolderForms) {
    TempDirectory dir;
    const std::filesystem::path root = dir.path();
    // Both entries say qterm inside, even where the file is called xterm: the lookup goes by the
    // file's name.
    const std::string with_bce = compiled_entry(0432, "qterm", booleans_with_bce(1));
    const std::string without = compiled_entry(0432, "qterm", booleans_with_bce(0));
    // A name of the user's that shadows the system's xterm, in each place.
    write_file(root / "env/x/xterm", without);
    // 78 is the code of x in hex, as 71 below is that of q.
    write_file(root / "home/.terminfo/78/xterm", without);
    write_file(root / "dirs2/q/qterm", with_bce);
    write_file(root / "dirs1/71/qterm", without);
    // Makes notafile a folder at the very path where an entry of that name would be.
    write_file(root / "dirs1/n/notafile/x", "");
    // places gets pointers into these strings, so they must outlive the lookups.
    const std::string env = (root / "env").string();
    const std::string home = (root / "home").string();
    // The double colon leaves an empty part, which adds no folder: the list at the end goes from
    // dirs1 straight to dirs2.
    const std::string dirs = (root / "dirs1").string() + "::" + (root / "dirs2").string();

    TerminfoPlaces places;
    places.terminfo = env.c_str();
    // The user's copies lack bce and the system's xterm has it, so false proves that the user's
    // copy was taken.
    EXPECT_FALSE(find_terminfo("xterm", places)->erases_in_colour);  // $TERMINFO first
    places.terminfo = nullptr;
    places.home = home.c_str();
    EXPECT_FALSE(find_terminfo("xterm", places)->erases_in_colour);  // then ~/.terminfo, in hex
    places.home = nullptr;
    EXPECT_TRUE(find_terminfo("xterm", places)->erases_in_colour);  // the system's
    places.terminfo_dirs = dirs.c_str();
    EXPECT_FALSE(find_terminfo("qterm", places)->erases_in_colour);  // the first of the dirs
    EXPECT_FALSE(find_terminfo("notafile", places));                 // a folder is no entry

    EXPECT_EQ(terminfo_folders(places),
              (std::vector<std::string>{(root / "dirs1").string(), (root / "dirs2").string(),
                                        "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
}

}  // namespace
}  // namespace configqx
