// The save's temporary files: made new, never through a link, under a new
// name when one is taken; and the cleanup of those a killed save left,
// which removes nothing the program cannot have made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "options/option_table.h"
#include "support/faulty_sys_calls.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::Call;
using testing::FaultySysCalls;
using testing::TempDirectory;

constexpr uid_t kNobody = 65534;
constexpr const char* kOldLine = "qx-terr a\r\n";

// Gives `name` (not following a link) a modification time `seconds` ago.
void make_old(const std::string& name, int seconds) {
    const timespec times[2] = {{std::time(nullptr) - seconds, 0},
                               {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

// The options with every switch set: the longest line a save writes.
LaunchConfig every_switch() {
    LaunchConfig config;
    for (const Option& option : kOptions) config.*option.member = option.codes.substr(0, 1);
    return config;
}

enum class Kind { kFile, kHardLinked, kFolder, kLink };

TEST(Leftovers, OnlyWhatASaveCanHaveMadeIsRemoved) {
    constexpr int kMinute = 60;
    const struct {
        const char* why;
        const char* name;
        Kind kind;
        bool others = false;  // owned by another user
        int age;              // seconds
        bool through_link;    // the save reaches the folder through a link
        bool removed;
        std::size_t size = 1;  // bytes it holds
    } cases[] = {
        {"older than five minutes", "~CQ0STAL.TMP", Kind::kFile, false, 6 * kMinute, false, true},
        {"an hour old", "~CQZZ999.TMP", Kind::kFile, false, 60 * kMinute, false, true},
        {"younger than five minutes", "~CQ0STAL.TMP", Kind::kFile, false, 4 * kMinute, false,
         false},
        {"in lower case", "~cqzz999.tmp", Kind::kFile, false, 60 * kMinute, false, false},
        {"in mixed case", "~Cq0STAL.TMP", Kind::kFile, false, 60 * kMinute, false, false},
        {"a lower-case suffix", "~CQ0STAL.tmp", Kind::kFile, false, 60 * kMinute, false, false},
        {"a character not of its alphabet", "~CQ0ST_L.TMP", Kind::kFile, false, 60 * kMinute, false,
         false},
        {"too short", "~CQOLD.TMP", Kind::kFile, false, 60 * kMinute, false, false},
        {"a file of two names", "~CQ0STAL.TMP", Kind::kHardLinked, false, 60 * kMinute, false,
         false},
        {"a folder", "~CQ0STAL.TMP", Kind::kFolder, false, 60 * kMinute, false, false},
        {"a link", "~CQ0STAL.TMP", Kind::kLink, false, 60 * kMinute, false, false},
        {"in the folder a link leads to", "~CQ0STAL.TMP", Kind::kFile, false, 60 * kMinute, true,
         false},
        {"another user's", "~CQ0STAL.TMP", Kind::kFile, true, 60 * kMinute, false, false},
        // A save's temporary file holds a launcher line or less; one that
        // holds more is the user's own under such a name (notes, a copy).
        {"as long as the longest line", "~CQ0STAL.TMP", Kind::kFile, false, 60 * kMinute, false,
         true, launcher_line(every_switch()).size()},
        {"longer than any line a save writes", "~CQ0STAL.TMP", Kind::kFile, false, 60 * kMinute,
         false, false, launcher_line(every_switch()).size() + 1},
        {"a user's notes", "~CQNOTES.TMP", Kind::kFile, false, 60 * kMinute, false, false, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.others && ::geteuid() != 0) {
            std::printf("skipped \"%s\": needs root to give a file another owner\n", c.why);
            continue;
        }
        TempDirectory dir;
        std::string folder = ".";
        if (c.through_link) {
            folder = "sub";
            ASSERT_EQ(::mkdir("sub", 0755), 0);
            dir.write("sub/QXS.BAT", kOldLine);
            ASSERT_EQ(::symlink("sub/QXS.BAT", "QXS.BAT"), 0);
        } else {
            dir.write("QXS.BAT", kOldLine);
        }
        const std::string leftover = folder + "/" + c.name;
        switch (c.kind) {
            case Kind::kFile: dir.write(leftover, std::string(c.size, 'x')); break;
            case Kind::kHardLinked:
                dir.write(leftover, "x");
                ASSERT_EQ(::link(leftover.c_str(), "NOTES.TXT"), 0);
                break;
            case Kind::kFolder: ASSERT_EQ(::mkdir(leftover.c_str(), 0755), 0); break;
            case Kind::kLink:
                dir.write("NOTES.TXT", "x");
                ASSERT_EQ(::symlink("NOTES.TXT", leftover.c_str()), 0);
                break;
        }
        if (c.others) {
            ASSERT_EQ(::lchown(leftover.c_str(), kNobody, kNobody), 0);
        }
        make_old(leftover, c.age);
        PosixSysCalls sys;
        ASSERT_TRUE(save_launcher(LaunchConfig{}, sys));
        EXPECT_EQ(dir.read(folder + "/QXS.BAT"), launcher_line(LaunchConfig{}));
        EXPECT_EQ(dir.exists(leftover), !c.removed);
    }
}

// The numbers that make the first temporary names "~CQ00000.TMP", then
// "~CQ10000.TMP".
const std::vector<std::uint32_t> kFirstNames = {0, 1};

TEST(TemporaryFile, ANameThatIsTakenIsNeverWrittenNorFollowedAndAnotherIsTried) {
    const struct {
        const char* why;
        const char* link;  // what the taken name leads to, or nothing: a file
    } cases[] = {
        {"a file of another's", nullptr},
        {"a link to a file", "VICTIM.BAT"},
        {"a link to nothing", "MADE.BAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDirectory dir;
        dir.write("QXS.BAT", kOldLine);
        dir.write("VICTIM.BAT", "precious\r\n");
        if (c.link) {
            ASSERT_EQ(::symlink(c.link, "~CQ00000.TMP"), 0);
        } else {
            dir.write("~CQ00000.TMP", "someone's\r\n");
        }
        FaultySysCalls sys;
        sys.script_random(kFirstNames);
        ASSERT_TRUE(save_launcher(LaunchConfig{}, sys));
        EXPECT_EQ(dir.read("QXS.BAT"), launcher_line(LaunchConfig{}));
        EXPECT_EQ(dir.read("VICTIM.BAT"), "precious\r\n");
        EXPECT_EQ(dir.listing(), std::string("QXS.BAT VICTIM.BAT ~CQ00000.TMP"));
        if (!c.link) {
            EXPECT_EQ(dir.read("~CQ00000.TMP"), "someone's\r\n");
        }
        // The folder, the current one to sync, the old bytes kept, then the
        // two names tried, and the reads back of the line under each name.
        EXPECT_EQ(sys.count(Call::kOpen), 7);
    }
}

TEST(TemporaryFile, ASaveWhoseNamesAreAllTakenFailsAndChangesNothing) {
    TempDirectory dir;
    dir.write("QXS.BAT", kOldLine);
    dir.write("~CQ00000.TMP", "");
    FaultySysCalls sys;
    sys.script_random(std::vector<std::uint32_t>(100, 0));
    FileFailure why;
    EXPECT_FALSE(save_launcher(LaunchConfig{}, sys, &why));
    EXPECT_EQ(why.cause, std::strerror(EEXIST));
    EXPECT_EQ(dir.read("QXS.BAT"), kOldLine);
    EXPECT_EQ(dir.listing(), "QXS.BAT ~CQ00000.TMP");
}

}  // namespace
}  // namespace configqx
