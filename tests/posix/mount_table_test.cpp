#include "posix/mount_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "posix/posix_sys_calls.h"

namespace configqx {
namespace {

// Lines as Linux writes them; the fusefat and guestmount lines as this
// machine showed them for a mounted FAT image.
constexpr const char* kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "50 32 0:44 / /tmp/swf/m rw,nosuid,nodev,relatime - fuse.fusefat fusefat "
    "rw,user_id=0,group_id=0\n"
    "51 32 0:45 / /tmp/swf/gm rw,nosuid,nodev,relatime - fuse /dev/fuse rw,user_id=0\n"
    "52 22 8:17 / /media/stick rw,relatime shared:7 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
    "53 22 0:46 / /media/with\\040blank rw - fuseblk.fusefat /dev/sdc1 rw\n";

TEST(MountTable, TypeOfEachDevice) {
    const struct {
        unsigned major, minor;
        const char* type;  // nullptr: no line lists the device
    } cases[] = {
        {8, 1, "ext4"},  {0, 44, "fuse.fusefat"},    {0, 45, "fuse"},
        {8, 17, "vfat"}, {0, 46, "fuseblk.fusefat"}, {0, 4, nullptr},
        {4, 4, nullptr}, {80, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
        const auto type = mount_type(kTable, c.major, c.minor);
        if (c.type == nullptr) {
            EXPECT_FALSE(type.has_value());
        } else {
            ASSERT_TRUE(type.has_value());
            EXPECT_EQ(*type, c.type);
        }
    }
}

TEST(MountTable, LinesCutShortOrEmptyListNoType) {
    for (const char* table :
         {"", "\n\n", "50 32 0:44 / /m rw", "50 32 0:44 / /m rw -", "50 32 0:44 / /m rw - \n"}) {
        SCOPED_TRACE(table);
        EXPECT_FALSE(mount_type(table, 0, 44).has_value());
    }
}

TEST(MountTable, OnlyTheFuseFatDriverMakesUpShortNames) {
    const struct {
        const char* type;
        bool made_up;
    } cases[] = {
        {"fuse.fusefat", true}, {"fuseblk.fusefat", true}, {"vfat", false},    {"msdos", false},
        {"fuse", false},        {"fuse.fusefatx", false},  {"fusefat", false}, {"fuse.", false},
        {"ext4", false},        {"fuse.sshfs", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(type_makes_up_short_names(c.type), c.made_up);
    }
}

// The folder the tests run in is on a volume this process's own mount table
// lists; its verdict is that of the type listed there.
TEST(MountTable, TheCurrentFolderIsJudgedByItsOwnLine) {
    struct stat st;
    ASSERT_EQ(::stat(".", &st), 0);
    std::ifstream file("/proc/self/mountinfo");
    if (!file) GTEST_SKIP() << "no /proc/self/mountinfo here";
    std::ostringstream text;
    text << file.rdbuf();
    const auto type = mount_type(text.str(), major(st.st_dev), minor(st.st_dev));
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(volume_makes_up_short_names(AT_FDCWD), type_makes_up_short_names(*type));
    EXPECT_FALSE(volume_makes_up_short_names(-1));
    // The save asks it of the file calls, which give the words to say.
    PosixSysCalls sys;
    EXPECT_EQ(sys.no_new_file(kCurrentFolder, 12).has_value(), type_makes_up_short_names(*type));
}

}  // namespace
}  // namespace configqx
