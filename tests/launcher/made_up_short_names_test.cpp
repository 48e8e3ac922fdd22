#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/launcher_file.h"
#include "posix/mount_table.h"
#include "posix/posix_sys_calls.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::listing_of;
using testing::TempDirectory;

constexpr const char* kNewLine = "qx-terr b19epzd\r\n";

LaunchConfig all_set() {
    LaunchConfig c;
    c.file_store = "b";
    c.cad_store = "1";
    c.graphics_printer = "9";
    c.screen_mode = "e";
    c.printer_toggle = "p";
    c.zenith_toggle = "z";
    c.description_toggle = "d";
    return c;
}

// Real files, and a volume query that takes the folder FAT/ (and only it)
// for a volume whose driver makes up short names: the mount table of a FUSE
// FAT volume cannot be had in a unit test (the end-to-end cases mount one).
class FatFolderSysCalls : public PosixSysCalls {
  public:
    explicit FatFolderSysCalls(std::filesystem::path fat) : fat_(std::move(fat)) {}
    std::optional<std::string> no_new_file(int folder, std::uint64_t) override {
        ++asked_;
        struct stat here, fat;
        if (::fstatat(folder == kCurrentFolder ? AT_FDCWD : folder, ".", &here, 0) != 0 ||
            ::stat(fat_.c_str(), &fat) != 0 || here.st_dev != fat.st_dev ||
            here.st_ino != fat.st_ino) {
            return std::nullopt;
        }
        return kNoDosName;
    }
    int asked_ = 0;

  private:
    std::filesystem::path fat_;
};

ino_t inode_of(const std::filesystem::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

constexpr const char* kCause = kNoDosName;

TEST(MadeUpShortNames, NoNewFileOnSuchAVolumeAndAFileThereIsWrittenInPlace) {
    const struct {
        const char* name;
        const char* runs_in;   // the folder the program runs in
        const char* old_file;  // made before the save, with kOld; nullptr: none
        const char* link;      // QXS.BAT in the start folder, a link to this
        bool read_only;
        const char* cause;  // nullptr: saved
        const char* fat_files;
    } cases[] = {
        {"no file there", "FAT", nullptr, nullptr, false, kCause, ""},
        {"the file there", "FAT", "FAT/QXS.BAT", nullptr, false, nullptr, "QXS.BAT"},
        {"its lower-case spelling", "FAT", "FAT/qxs.bat", nullptr, false, nullptr, "qxs.bat"},
        {"a link to a missing file there", ".", nullptr, "FAT/QXS.BAT", false, kCause, ""},
        {"a link to the file there", ".", "FAT/QXS.BAT", "FAT/QXS.BAT", false, nullptr, "QXS.BAT"},
        {"a read-only file there", "FAT", "FAT/QXS.BAT", nullptr, true, "Read-only file",
         "QXS.BAT"},
    };
    constexpr const char* kOld = "qx-terr a\r\nREM longer than the new line\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        ASSERT_EQ(::mkdir("FAT", 0755), 0);
        if (c.old_file) dir.write(c.old_file, kOld);
        if (c.read_only) {
            ASSERT_EQ(::chmod(c.old_file, 0444), 0);
        }
        if (c.link) {
            ASSERT_EQ(::symlink(c.link, "QXS.BAT"), 0);
        }
        const ino_t inode = c.old_file ? inode_of(dir.path() / c.old_file) : 0;
        ASSERT_EQ(::chdir(c.runs_in), 0);
        FatFolderSysCalls sys(dir.path() / "FAT");
        FileFailure why;
        const bool saved = save_launcher(all_set(), sys, &why);
        // A read-only file fails before the question.
        EXPECT_EQ(sys.asked_ > 0, !c.read_only);
        if (c.cause == nullptr) {
            EXPECT_TRUE(saved) << why.cause;
            EXPECT_EQ(dir.read(c.old_file), kNewLine);
            // The very file, so the very directory entry, took the line.
            EXPECT_EQ(inode_of(dir.path() / c.old_file), inode);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(why.cause, c.cause);
            if (c.old_file) {
                EXPECT_EQ(dir.read(c.old_file), kOld);
            }
        }
        EXPECT_EQ(listing_of(dir.path() / "FAT"), c.fat_files);
    }
}

// The FUSE FAT driver refuses a truncate that does not shorten the file, on
// any volume, full or not (seen on fusefat 0.1a); it is mocked here as the
// driver is mounted only in the end-to-end cases.
class ShortensOnly : public FatFolderSysCalls {
  public:
    using FatFolderSysCalls::FatFolderSysCalls;
    int truncate(int handle, std::uint64_t length) override {
        struct stat st;
        if (::fstat(handle, &st) != 0) return -1;
        if (length >= static_cast<std::uint64_t>(st.st_size)) {
            errno = EPERM;
            return -1;
        }
        return PosixSysCalls::truncate(handle, length);
    }
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override {
        if (fail_writes_after_ >= 0 && count > static_cast<std::size_t>(fail_writes_after_)) {
            // Part of the line, then a full volume.
            if (fail_writes_after_ == 0) {
                errno = EPERM;
                return -1;
            }
            count = static_cast<std::size_t>(fail_writes_after_);
            fail_writes_after_ = 0;
        }
        return PosixSysCalls::write_at(handle, offset, buf, count);
    }
    int fail_writes_after_ = -1;
};

TEST(MadeUpShortNames, AFileOfAnyLengthTakesTheLineWhereTruncatesOnlyShorten) {
    const std::string line = kNewLine;
    for (const std::string& old :
         {std::string("qx-terr b\r\n"), line, std::string("qx-terr 2epzd\r\nREM more\r\n")}) {
        for (int fail_after : {-1, 5}) {
            SCOPED_TRACE(old + " write failing after " + std::to_string(fail_after));
            TempDirectory dir;
            ASSERT_EQ(::mkdir("FAT", 0755), 0);
            dir.write("FAT/QXS.BAT", old);
            ASSERT_EQ(::chdir("FAT"), 0);
            ShortensOnly sys(dir.path() / "FAT");
            sys.fail_writes_after_ = fail_after;
            FileFailure why;
            const bool saved = save_launcher(all_set(), sys, &why);
            EXPECT_EQ(saved, fail_after < 0) << why.cause;
            EXPECT_EQ(dir.read("FAT/QXS.BAT"), saved ? line : old);
        }
    }
}

// Elsewhere the same saves make the new file, by the atomic replace.
TEST(MadeUpShortNames, OtherVolumesMakeTheNewFile) {
    TempDirectory dir;
    ASSERT_EQ(::mkdir("FAT", 0755), 0);
    dir.write("QXS.BAT", "qx-terr a\r\n");
    const ino_t inode = inode_of(dir.path() / "QXS.BAT");
    FatFolderSysCalls sys(dir.path() / "FAT");
    EXPECT_TRUE(save_launcher(all_set(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
    EXPECT_NE(inode_of(dir.path() / "QXS.BAT"), inode);
}

}  // namespace
}  // namespace configqx
