#include "launcher/launcher_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "launcher/launcher_format.h"
#include "support/faulty_sys_calls.h"
#include "support/option_configs.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::Call;
using testing::FaultySysCalls;
using testing::Lie;
using testing::TempDirectory;

using testing::all_set;
using testing::codes;

constexpr const char* kOldLine = "qx-terr a\r\n";
constexpr const char* kNewLine = "qx-terr b19epzd\r\n";  // of all_set()

TEST(LauncherReload, TableOfFiles) {
    const struct {
        const char* name;
        std::string content;
        ReloadOutcome outcome;
        const char* codes;  // after the reload, starting from all codes set
    } cases[] = {
        {"saved line", "qx-terr ae\r\n", ReloadOutcome::kLoaded, "a__e___"},
        {"every switch", "qx-terr b19epzd\r\n", ReloadOutcome::kLoaded, "b19epzd"},
        {"command word alone", "qx-terr \r\n", ReloadOutcome::kLoaded, "_______"},
        {"eight characters", "qx-terrb\r\n", ReloadOutcome::kLoaded, "_______"},
        {"short line", "ab2\r\n", ReloadOutcome::kLoaded, "_______"},
        {"empty first line", "\r\nqx-terr ae\r\n", ReloadOutcome::kLoaded, "_______"},
        {"capitals", "qx-terr AE\r\n", ReloadOutcome::kLoaded, "a__e___"},
        {"2ab", "qx-terr 2ab\r\n", ReloadOutcome::kLoaded, "b______"},
        {"ba", "qx-terr ba\r\n", ReloadOutcome::kLoaded, "b______"},
        {"b2", "qx-terr b2\r\n", ReloadOutcome::kLoaded, "b______"},
        {"2a", "qx-terr 2a\r\n", ReloadOutcome::kLoaded, "a______"},
        {"switches in the command word", "ab19epzdx\r\n", ReloadOutcome::kLoaded, "_______"},
        {"other command word", "RUN-IT  e9\r\n", ReloadOutcome::kLoaded, "__9e___"},
        {"no switches", "qx-terr 3x/ 0  \r\n", ReloadOutcome::kLoaded, "_______"},
        {"several lines", "qx-terr e\r\nqx-terr b19pzd\r\n", ReloadOutcome::kLoaded, "___e___"},
        {"no line end", "qx-terr 9z", ReloadOutcome::kLoaded, "__9__z_"},
        {"LF only", "qx-terr p\nqx-terr d\n", ReloadOutcome::kLoaded, "____p__"},
        {"CR only", "qx-terr p\rqx-terr d\r", ReloadOutcome::kLoaded, "____p__"},
        {"zero bytes", "", ReloadOutcome::kFailed, "b19epzd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        dir.write("QXS.BAT", c.content);
        LaunchConfig config = all_set();
        PosixSysCalls sys;
        EXPECT_EQ(reload_launcher(config, sys), c.outcome);
        EXPECT_EQ(codes(config), c.codes);
        EXPECT_EQ(config.key_name, "QXS");
    }
}

TEST(LauncherReload, MissingFileKeepsEveryCode) {
    TempDirectory dir;
    LaunchConfig config = all_set();
    PosixSysCalls sys;
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kMissing);
    EXPECT_EQ(config, all_set());
}

TEST(LauncherReload, ThingsThatAreNoReadableFileFail) {
    TempDirectory dir;
    PosixSysCalls sys;
    LaunchConfig config;
    ASSERT_EQ(::mkdir("QXS.BAT", 0755), 0);
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kFailed);
    ASSERT_EQ(::rmdir("QXS.BAT"), 0);
    ASSERT_EQ(::mkfifo("QXS.BAT", 0644), 0);  // must not block
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kFailed);
}

TEST(LauncherReload, FailuresOfEachCallTakeTheErrorRouteAndInterruptionsAreRetried) {
    const struct {
        Call call;
        int nth;  // which call of its kind fails
        int error;
        ReloadOutcome outcome;
    } cases[] = {
        {Call::kOpen, 1, EACCES, ReloadOutcome::kFailed},  // the folder, to walk from
        {Call::kOpen, 2, EACCES, ReloadOutcome::kFailed},  // the file
        {Call::kOpen, 2, EIO, ReloadOutcome::kFailed},
        {Call::kOpen, 2, ENOENT, ReloadOutcome::kMissing},    // gone since the walk
        {Call::kLinkStatus, 2, EIO, ReloadOutcome::kFailed},  // the walk
        {Call::kStatus, 1, EIO, ReloadOutcome::kFailed},
        {Call::kRead, 1, EIO, ReloadOutcome::kFailed},
        {Call::kOpen, 1, EINTR, ReloadOutcome::kLoaded},
        {Call::kOpen, 2, EINTR, ReloadOutcome::kLoaded},
        {Call::kRead, 1, EINTR, ReloadOutcome::kLoaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(testing::call_name(c.call)) + " " + std::to_string(c.nth) + " " +
                     std::strerror(c.error));
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr e\r\n");
        FaultySysCalls sys;
        sys.fail(c.call, c.nth, c.error);
        LaunchConfig config;
        EXPECT_EQ(reload_launcher(config, sys), c.outcome);
        EXPECT_EQ(config.screen_mode, c.outcome == ReloadOutcome::kLoaded ? "e" : "");
    }
}

TEST(LauncherReload, ReadsOnlyTheFirstLineOfAHugeFileInSmallSteps) {
    TempDirectory dir;
    // A first line of 3 MiB with its switch at the end, then 3 MiB more.
    std::string content =
        "qx-terr " + std::string(3 << 20, 'x') + "e\r\n" + std::string(3 << 20, 'b');
    dir.write("QXS.BAT", content);
    FaultySysCalls sys;
    LaunchConfig config;
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kLoaded);
    EXPECT_EQ(codes(config), "___e___");
    // It stopped soon after the line end instead of reading to the end.
    EXPECT_LT(sys.count(Call::kRead), 30);
}

TEST(LauncherReload, RefusesNamesThatAreNoKeyName) {
    TempDirectory dir;
    PosixSysCalls sys;
    for (const char* name : {"../QXS", "qxs", "", "TOOLONGNAME", "A/B"}) {
        LaunchConfig config;
        config.key_name = name;
        EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kFailed) << name;
        EXPECT_FALSE(save_launcher(config, sys)) << name;
    }
    EXPECT_EQ(dir.listing(), "");
}

TEST(LauncherSave, ExactBytes) {
    LaunchConfig ae;
    ae.file_store = "a";
    ae.screen_mode = "e";
    const struct {
        LaunchConfig config;
        std::string bytes;
    } cases[] = {
        {LaunchConfig{}, "qx-terr \r\n"},
        {ae, "qx-terr ae\r\n"},
        {all_set(), "qx-terr b19epzd\r\n"},
    };
    for (const auto& c : cases) {
        TempDirectory dir;
        PosixSysCalls sys;
        ASSERT_TRUE(save_launcher(c.config, sys));
        EXPECT_EQ(dir.read("QXS.BAT"), c.bytes);
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

TEST(LauncherSave, EveryCombinationOfCodesReadsBackAsSaved) {
    TempDirectory dir;
    PosixSysCalls sys;
    for (std::size_t number = 0; number < testing::kConfigCount; ++number) {
        LaunchConfig saved = testing::config_from_number(number);
        saved.key_name = "RT";
        ASSERT_TRUE(save_launcher(saved, sys));
        LaunchConfig loaded = all_set();
        loaded.key_name = "RT";
        ASSERT_EQ(reload_launcher(loaded, sys), ReloadOutcome::kLoaded);
        ASSERT_EQ(loaded, saved) << dir.read("RT.BAT");
    }
}

TEST(LauncherSave, ReplacesAnExistingFileAndKeepsItsPermissionBits) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b19epzd\r\nREM second line\r\n");
    ASSERT_EQ(::chmod("QXS.BAT", 0640), 0);
    PosixSysCalls sys;
    ASSERT_TRUE(save_launcher(LaunchConfig{}, sys));
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr \r\n");
    struct stat st {};
    ASSERT_EQ(::stat("QXS.BAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.listing(), "QXS.BAT");
}

TEST(LauncherSave, NewFileGetsTheUsualModeLessTheUmask) {
    TempDirectory dir;
    mode_t old = ::umask(027);
    PosixSysCalls sys;
    bool ok = save_launcher(LaunchConfig{}, sys);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat("QXS.BAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// DOS names know no case: a case variant is the launcher file, the exact
// name first, then the variants in byte order; nothing is put beside them.
TEST(LauncherFile, CaseVariantsOfTheName) {
    const struct {
        std::vector<std::string> names;  // each holds a line with its own switch
        const char* chosen;
        const char* listing_after_save;
    } cases[] = {
        {{"qxs.bat"}, "qxs.bat", "qxs.bat"},
        {{"qxs.bat", "Qxs.Bat", "QXS.bat"}, "QXS.bat", "QXS.bat Qxs.Bat qxs.bat"},
        {{"qxs.bat", "QXS.BAT"}, "QXS.BAT", "QXS.BAT qxs.bat"},
        {{"qxs.ba", "xqxs.bat"}, "QXS.BAT", "QXS.BAT qxs.ba xqxs.bat"},
    };
    const std::string switches = "29e";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        TempDirectory dir;
        std::map<std::string, std::string> lines;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            lines[c.names[i]] = std::string("qx-terr ") + switches[i] + "\r\n";
            dir.write(c.names[i], lines[c.names[i]]);
        }
        PosixSysCalls sys;
        LaunchConfig config;
        const bool exists = lines.count(c.chosen) > 0;
        ASSERT_EQ(reload_launcher(config, sys),
                  exists ? ReloadOutcome::kLoaded : ReloadOutcome::kMissing);
        if (exists) {
            EXPECT_EQ(launcher_line(config), lines[c.chosen]);
        }
        ASSERT_TRUE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.listing(), c.listing_after_save);
        EXPECT_EQ(dir.read(c.chosen), kNewLine);
        for (const auto& [name, line] : lines) {
            if (name != c.chosen) {
                EXPECT_EQ(dir.read(name), line) << name;
            }
        }
    }
}

// Among the case variants, the first in byte order that is a file or a
// link to one is the launcher file; a link to nothing only where no variant
// is a file; a folder never hides a file.
TEST(LauncherFile, CaseVariantsThatAreNoFileHideNoneThatIs) {
    const struct {
        const char* why;
        // Each entry: a name, then "dir", "->" and what a link holds, or the
        // line a file holds.
        std::vector<std::pair<std::string, std::string>> entries;
        ReloadOutcome outcome;
        const char* saved_in;  // the file that holds the new line after a save
    } cases[] = {
        {"a link to nothing before a file",
         {{"QXS.bat", "->nowhere.bat"}, {"qxs.bat", "qx-terr e\r\n"}},
         ReloadOutcome::kLoaded,
         "qxs.bat"},
        {"a folder before a file",
         {{"QXS.bat", "dir"}, {"qxs.bat", "qx-terr e\r\n"}},
         ReloadOutcome::kLoaded,
         "qxs.bat"},
        {"a folder of the name itself before a file",
         {{"QXS.BAT", "dir"}, {"qxs.bat", "qx-terr e\r\n"}},
         ReloadOutcome::kLoaded,
         "qxs.bat"},
        {"a link to a file before a file",
         {{"QXS.bat", "->REAL.TXT"}, {"REAL.TXT", "qx-terr e\r\n"}, {"qxs.bat", "qx-terr 9\r\n"}},
         ReloadOutcome::kLoaded,
         "REAL.TXT"},
        {"a link to nothing, where the rest is no file",
         {{"QXS.bat", "->nowhere.bat"}, {"qxs.bat", "dir"}},
         ReloadOutcome::kMissing,
         "nowhere.bat"},
        {"a link to nothing after a folder",
         {{"QXS.bat", "dir"}, {"qxs.bat", "->nowhere.bat"}},
         ReloadOutcome::kMissing,
         "nowhere.bat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDirectory dir;
        for (const auto& [name, what] : c.entries) {
            if (what == "dir") {
                ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
            } else if (what.starts_with("->")) {
                ASSERT_EQ(::symlink(what.substr(2).c_str(), name.c_str()), 0);
            } else {
                dir.write(name, what);
            }
        }
        PosixSysCalls sys;
        LaunchConfig config = all_set();
        ASSERT_EQ(reload_launcher(config, sys), c.outcome);
        EXPECT_EQ(codes(config), c.outcome == ReloadOutcome::kLoaded ? "___e___" : "b19epzd");
        ASSERT_TRUE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.read(c.saved_in), kNewLine);
        for (const auto& [name, what] : c.entries) {
            if (name == c.saved_in) continue;
            struct stat st {};
            ASSERT_EQ(::lstat(name.c_str(), &st), 0) << name;
            EXPECT_EQ(S_ISDIR(st.st_mode), what == "dir") << name;
            EXPECT_EQ(S_ISLNK(st.st_mode), what.starts_with("->")) << name;
            if (S_ISREG(st.st_mode)) {
                EXPECT_EQ(dir.read(name), what) << name;
            }
        }
    }
}

TEST(LauncherFile, AFolderThatMayNotBeListedHasNoCaseVariants) {
    TempDirectory dir;
    FaultySysCalls sys;
    sys.fail(Call::kListDirectory, 1, EACCES, 3);
    LaunchConfig config = all_set();
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kMissing);
    EXPECT_EQ(config, all_set());
    ASSERT_TRUE(save_launcher(all_set(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
    sys.fail(Call::kListDirectory, 1, EIO, 9);  // any other failure is one
    config.key_name = "QX";
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kFailed);
    EXPECT_FALSE(save_launcher(config, sys));
}

// Where the owner cannot be given to a new file (a share that refuses
// chown), the line is written in place, so the file keeps its owner.
TEST(LauncherSave, OwnerThatCannotBeGivenBackTakesTheWriteInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    TempDirectory dir;
    dir.write("QXS.BAT", std::string(kOldLine) + "REM longer than the line\r\n");
    ASSERT_EQ(::chown("QXS.BAT", 65534, 65534), 0);
    FaultySysCalls sys;
    sys.fail(Call::kSetOwner, 1, EPERM);
    ASSERT_TRUE(save_launcher(all_set(), sys));
    EXPECT_EQ(sys.failed(), Call::kSetOwner);
    EXPECT_EQ(sys.count(Call::kTruncate), 1);  // the write in place, cut to the line
    EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
    EXPECT_EQ(dir.listing(), "QXS.BAT");
    struct stat st {};
    ASSERT_EQ(::stat("QXS.BAT", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// A folder the system says takes no new file (no free cluster, a full root
// directory): the existing file is written in place, same file, and a new
// one is not made, with the system's words.
TEST(LauncherSave, AFolderWithoutRoomForANewFileTakesTheWriteInPlaceOrSaysWhy) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "existing file" : "new file");
        TempDirectory dir;
        struct stat before {};
        if (exists) {
            dir.write("QXS.BAT", kOldLine);
            ASSERT_EQ(::stat("QXS.BAT", &before), 0);
        }
        FaultySysCalls sys;
        sys.refuse_new_files("Disk full");
        FileFailure why;
        EXPECT_EQ(save_launcher(all_set(), sys, &why), exists);
        EXPECT_EQ(sys.count(Call::kRename), 0);
        if (exists) {
            EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
            struct stat after {};
            ASSERT_EQ(::stat("QXS.BAT", &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(dir.listing(), "QXS.BAT");
        } else {
            EXPECT_EQ(why.cause, "Disk full");
            EXPECT_EQ(dir.listing(), "");
        }
    }
}

TEST(LauncherSave, WritesThroughSymbolicLinks) {
    // Each case: the links to make, name then what it holds; QXS.BAT is one.
    const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
        {{"QXS.BAT", "real/TARGET.BAT"}},
        {{"QXS.BAT", "L2"}, {"L2", "real/../real/TARGET.BAT"}},  // a link to a link
        {{"QXS.BAT", "L2"}, {"L2", "L3"}, {"L3", "L4"}, {"L4", "real/TARGET.BAT"}},
        {{"QXS.BAT", "FOLDER/TARGET.BAT"}, {"FOLDER", "./real"}},  // a folder that is a link
        {{"QXS.BAT", "real/NEXT.BAT"}, {"real/NEXT.BAT", "../real/TARGET.BAT"}},
        {{"QXS.BAT", "@/real/TARGET.BAT"}},  // absolute: '@' is the folder
    };
    for (const auto& links : cases) {
        SCOPED_TRACE(links.back().second);
        TempDirectory dir;
        ASSERT_EQ(::mkdir("real", 0755), 0);
        dir.write("real/TARGET.BAT", "old\r\n");
        for (auto [name, text] : links) {
            if (text.starts_with('@')) text = dir.path().string() + text.substr(1);
            ASSERT_EQ(::symlink(text.c_str(), name.c_str()), 0);
        }
        PosixSysCalls sys;
        ASSERT_TRUE(save_launcher(all_set(), sys));
        struct stat st {};
        ASSERT_EQ(::lstat("QXS.BAT", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(dir.read("real/TARGET.BAT"), "qx-terr b19epzd\r\n");
        // The temporary file was made and renamed beside the target.
        std::size_t beside = 0;
        for (const auto& entry : std::filesystem::directory_iterator("real")) {
            beside += entry.path().filename() != "NEXT.BAT";
        }
        EXPECT_EQ(beside, 1u);
    }
}

// A link to a file not yet made is a missing launcher file, and a save
// makes the file it names, in the folder it names.
TEST(LauncherSave, ALinkToNothingIsMissingAndTheSaveMakesTheFileItNames) {
    for (const char* target : {"nowhere.bat", "sub/NEW.BAT", "@/sub/NEW.BAT"}) {
        SCOPED_TRACE(target);
        TempDirectory dir;
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        std::string text = target;
        if (text.starts_with('@')) text = dir.path().string() + text.substr(1);
        ASSERT_EQ(::symlink(text.c_str(), "QXS.BAT"), 0);
        PosixSysCalls sys;
        LaunchConfig config = all_set();
        EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kMissing);
        ASSERT_TRUE(save_launcher(LaunchConfig{}, sys));
        const std::string made = text.starts_with('/') ? "sub/NEW.BAT" : text;
        EXPECT_EQ(dir.read(made), launcher_line(LaunchConfig{}));
        struct stat st {};
        ASSERT_EQ(::lstat("QXS.BAT", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(dir.listing(), made == "nowhere.bat" ? "QXS.BAT nowhere.bat sub" : "QXS.BAT sub");
        EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kLoaded);
        EXPECT_EQ(config, LaunchConfig{});
    }
}

// Read-only is no write bit for anyone; a write bit of the group or of the
// others alone leaves the file to what the system lets the user do.
TEST(LauncherSave, ReadOnlyIsNoWriteBitAtAll) {
    const bool root = ::geteuid() == 0;
    for (mode_t mode : {0444, 0555, 0400, 0464, 0446, 0066, 0022, 0644}) {
        SCOPED_TRACE(std::to_string(mode));
        TempDirectory dir;
        dir.write("QXS.BAT", kOldLine);
        ASSERT_EQ(::chmod("QXS.BAT", mode), 0);
        PosixSysCalls sys;
        FileFailure why;
        const bool saved = save_launcher(all_set(), sys, &why);
        const bool any_write = (mode & 0222) != 0;
        EXPECT_EQ(saved, any_write && (root || (mode & 0200) != 0));
        if (!any_write) {
            EXPECT_EQ(why.cause, "Read-only file");
        } else if (!saved) {
            EXPECT_EQ(why.cause, std::strerror(EACCES));
        }
        // Modes without the owner's read bit keep the case's own reading out.
        ASSERT_EQ(::chmod("QXS.BAT", 0600), 0);
        EXPECT_EQ(dir.read("QXS.BAT"), saved ? kNewLine : kOldLine);
    }
}

TEST(LauncherSave, ReadOnlyOrOddTargetsFailAndStayAsTheyAre) {
    PosixSysCalls sys;
    {
        TempDirectory dir;  // no write bit: read-only even for root
        dir.write("QXS.BAT", "qx-terr a\r\n");
        ASSERT_EQ(::chmod("QXS.BAT", 0444), 0);
        EXPECT_FALSE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr a\r\n");
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
    {
        TempDirectory dir;
        ASSERT_EQ(::mkdir("QXS.BAT", 0755), 0);
        EXPECT_FALSE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
    {
        TempDirectory dir;
        ASSERT_EQ(::symlink("/dev/null", "QXS.BAT"), 0);
        EXPECT_FALSE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
    {
        TempDirectory dir;  // a loop of links names no file either
        ASSERT_EQ(::symlink("QXS.BAT", "QXS.BAT"), 0);
        FileFailure why;
        EXPECT_FALSE(save_launcher(all_set(), sys, &why));
        EXPECT_EQ(why.cause, std::strerror(ELOOP));
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
    {
        TempDirectory dir;  // a dangling link names no file to write through
        ASSERT_EQ(::symlink("nowhere/X.BAT", "QXS.BAT"), 0);
        EXPECT_FALSE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

TEST(LauncherSave, EveryFailingStepLeavesTheOldFileAndNoTemporaryFile) {
    const struct {
        Call call;
        int nth;  // which call of its kind fails
        int error;
        bool saved;  // the save gets past this failure
    } faults[] = {
        {Call::kLinkStatus, 1, EIO, false},
        {Call::kMayWrite, 1, EACCES, false},
        {Call::kOpen, 1, EIO, false},    // the current folder
        {Call::kOpen, 2, EACCES, true},  // the folder may not be read: written in place
        {Call::kOpen, 2, EPERM, true},
        {Call::kOpen, 3, EIO, false},    // the old bytes, kept to put back
        {Call::kOpen, 4, EACCES, true},  // the folder takes no new file: likewise
        {Call::kOpen, 4, EPERM, true},
        {Call::kOpen, 4, ENOSPC, true},  // no room for the temporary file: likewise
        {Call::kOpen, 4, EROFS, false},
        {Call::kWriteAt, 1, ENOSPC, true},  // no room to write it: likewise
        {Call::kWriteAt, 1, EDQUOT, true},
        {Call::kWriteAt, 1, EIO, false},
        {Call::kSetPermissions, 1, EPERM, true},  // no Unix permissions there
        {Call::kSetPermissions, 1, ENOSYS, true},
        {Call::kSetPermissions, 1, EOPNOTSUPP, true},
        {Call::kSetPermissions, 1, EIO, false},
        {Call::kSync, 1, EIO, false},
        {Call::kClose, 2, EIO, false},  // the temporary file's
        {Call::kRename, 1, EIO, false},
        {Call::kRename, 1, EROFS, false},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(std::string(testing::call_name(f.call)) + " " + std::to_string(f.nth) + " " +
                     std::strerror(f.error));
        TempDirectory dir;
        dir.write("QXS.BAT", kOldLine);
        ASSERT_EQ(::chmod("QXS.BAT", 0664), 0);  // so that the new file needs its bits set
        mode_t mask = ::umask(022);
        FaultySysCalls sys;
        sys.fail(f.call, f.nth, f.error);
        FileFailure why;
        const bool saved = save_launcher(all_set(), sys, &why);
        ::umask(mask);
        EXPECT_EQ(sys.failed(), f.call);
        EXPECT_EQ(saved, f.saved);
        EXPECT_EQ(dir.read("QXS.BAT"), f.saved ? kNewLine : kOldLine);
        EXPECT_EQ(dir.listing(), "QXS.BAT");
        if (!saved) {
            EXPECT_EQ(why.cause, std::strerror(f.error));
        }
        struct stat st {};
        ASSERT_EQ(::stat("QXS.BAT", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, f.saved && f.call == Call::kSetPermissions ? 0644u : 0664u);
    }
}

// What the file holds after a save whose step failed.
enum class Holds { kOld, kNewButFailed, kNewSaved };

struct Step {
    Call call;
    Holds on_failure;
    std::vector<int> gets_past = {};  // errors after which the save still succeeds
};

struct Way {
    const char* name;
    // Sets up the directory so that the save takes the way.
    void (*prepare)(TempDirectory&);
    // Every call of a good save, in order, and what a failure of it leaves.
    std::vector<Step> steps;
};

void no_file(TempDirectory&) {}

void plain_file(TempDirectory& dir) {
    dir.write("QXS.BAT", kOldLine);
}

void hard_linked_file(TempDirectory& dir) {
    dir.write("QXS.BAT", kOldLine);
    ASSERT_EQ(::link("QXS.BAT", "OTHER.BAT"), 0);
}

// Every call of each way of saving, in turn, failing with each error a disk
// gives: DISK ERROR with the old line, or with the new one complete where
// only a sync after it failed; never a mix, never a temporary file left.
TEST(LauncherSave, EachCallOfEachWayFailingInTurn) {
    const Way ways[] = {
        {"atomic replace",
         plain_file,
         {
             {Call::kOpen, Holds::kOld},  // the current folder, to walk from
             // Case variants; a folder that may not be listed shows the name.
             {Call::kListDirectory, Holds::kOld, {EACCES}},
             {Call::kLinkStatus, Holds::kOld},
             {Call::kLinkStatus, Holds::kOld},  // the walk
             {Call::kLock, Holds::kOld},
             {Call::kLinkStatus, Holds::kOld},  // again, once no other save runs
             {Call::kMayWrite, Holds::kOld},
             // Where it cannot be told whether the file has more than its
             // bits, it is written in place.
             {Call::kHasExtraAttributes, Holds::kNewSaved},
             // The folder, to sync it later; a folder that refuses it takes
             // the write in place.
             {Call::kOpen, Holds::kOld, {EACCES}},
             // The old bytes, kept to put back, through a handle of their
             // own, which is that of the same file.
             {Call::kOpen, Holds::kOld},
             {Call::kStatus, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},  // done with: its close is no step
             // The temporary file; no room for it, or for its line, takes
             // the write in place too.
             {Call::kOpen, Holds::kOld, {EACCES, ENOSPC}},
             {Call::kStatus, Holds::kOld},
             {Call::kListDirectory, Holds::kNewSaved},  // leftovers: best effort
             {Call::kWriteAt, Holds::kOld, {ENOSPC}},
             {Call::kSync, Holds::kOld, {ENOSPC}},
             {Call::kClose, Holds::kOld, {ENOSPC}},
             // Its line read back through a handle of its own.
             {Call::kOpen, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             {Call::kRename, Holds::kOld, {ENOSPC}},
             {Call::kSync, Holds::kNewButFailed},  // the folder
             // The line read back under the file's name: where that fails,
             // the old bytes go back the same way.
             {Call::kOpen, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             {Call::kClose, Holds::kNewButFailed},  // the folder
             {Call::kClose, Holds::kNewSaved},      // the walk's folder, no longer used
             {Call::kClose, Holds::kNewSaved},      // the lock's
         }},
        {"atomic creation",
         no_file,
         {
             {Call::kOpen, Holds::kOld},
             {Call::kListDirectory, Holds::kOld, {EACCES}},
             {Call::kLinkStatus, Holds::kOld},  // the name itself
             {Call::kLinkStatus, Holds::kOld},
             {Call::kLock, Holds::kOld},
             {Call::kLinkStatus, Holds::kOld},
             {Call::kOpen, Holds::kOld},
             {Call::kOpen, Holds::kOld},
             {Call::kStatus, Holds::kOld},
             {Call::kListDirectory, Holds::kNewSaved},
             {Call::kWriteAt, Holds::kOld},
             {Call::kSync, Holds::kOld},
             {Call::kClose, Holds::kOld},
             {Call::kOpen, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             {Call::kRename, Holds::kOld},
             {Call::kSync, Holds::kNewButFailed},
             // Where the line cannot be read back, the new file goes again.
             {Call::kOpen, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             {Call::kClose, Holds::kNewButFailed},
             {Call::kClose, Holds::kNewSaved},
             {Call::kClose, Holds::kNewSaved},
         }},
        {"write in place",
         hard_linked_file,
         {
             {Call::kOpen, Holds::kOld},
             {Call::kListDirectory, Holds::kOld, {EACCES}},
             {Call::kLinkStatus, Holds::kOld},
             {Call::kLinkStatus, Holds::kOld},
             {Call::kLock, Holds::kOld},
             {Call::kLinkStatus, Holds::kOld},
             {Call::kMayWrite, Holds::kOld},
             {Call::kOpen, Holds::kOld},
             {Call::kStatus, Holds::kOld},
             // The old bytes, to put back on failure, through a handle of
             // their own, which is that of the same file.
             {Call::kOpen, Holds::kOld},
             {Call::kStatus, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             // The line over them; the file, shorter than the line, is not
             // cut. Should the write fail, the old bytes go back.
             {Call::kWriteAt, Holds::kOld},
             {Call::kSync, Holds::kNewButFailed},
             {Call::kClose, Holds::kNewButFailed},
             // The line read back through a handle of its own; where that
             // fails, the old bytes go back too.
             {Call::kOpen, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kRead, Holds::kOld},
             {Call::kClose, Holds::kNewSaved},
             {Call::kClose, Holds::kNewSaved},
             {Call::kClose, Holds::kNewSaved},
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        {
            TempDirectory dir;
            way.prepare(dir);
            FaultySysCalls counting;
            ASSERT_TRUE(save_launcher(all_set(), counting));
            std::vector<Call> expected;
            for (const Step& step : way.steps) expected.push_back(step.call);
            ASSERT_EQ(counting.calls(), expected);
        }
        for (std::size_t nth = 1; nth <= way.steps.size(); ++nth) {
            const Step& step = way.steps[nth - 1];
            for (int error : {ENOSPC, EIO, EACCES, EROFS, EINTR}) {
                SCOPED_TRACE("call " + std::to_string(nth) + " (" + testing::call_name(step.call) +
                             ") " + std::strerror(error));
                TempDirectory dir;
                way.prepare(dir);
                const std::string old = dir.read("QXS.BAT");
                const bool had_file = dir.exists("QXS.BAT");
                const std::string names = dir.listing();
                FaultySysCalls sys;
                sys.fail_call_number(static_cast<int>(nth), error);
                FileFailure why;
                const bool saved = save_launcher(all_set(), sys, &why);
                // An interrupted call is made again.
                const bool goes_on = error == EINTR || step.on_failure == Holds::kNewSaved ||
                                     std::find(step.gets_past.begin(), step.gets_past.end(),
                                               error) != step.gets_past.end();
                EXPECT_EQ(saved, goes_on);
                const bool new_line = goes_on || step.on_failure == Holds::kNewButFailed;
                EXPECT_EQ(dir.read("QXS.BAT"), new_line ? kNewLine : old);
                // Never a temporary file left.
                EXPECT_EQ(dir.listing(), new_line && !had_file ? "QXS.BAT" : names);
                if (way.prepare == hard_linked_file) {
                    EXPECT_EQ(dir.read("OTHER.BAT"), dir.read("QXS.BAT"));
                }
                if (!saved) {
                    EXPECT_EQ(why.file, "QXS.BAT");
                    EXPECT_EQ(why.cause, std::strerror(error));
                }
            }
        }
    }
}

// Someone who may change the folder swaps the file for a link between the
// checks and the open of the write in place: the link is not followed.
class SwapsTheFileForALink : public PosixSysCalls {
  public:
    int open(int at, const std::string& name, OpenPurpose purpose,
             std::uint32_t permissions) override {
        if (purpose == OpenPurpose::kWriteInPlace) {
            ::unlinkat(at, name.c_str(), 0);
            if (::symlinkat("VICTIM.BAT", at, name.c_str()) != 0) return -1;
        }
        return PosixSysCalls::open(at, name, purpose, permissions);
    }
};

TEST(LauncherSave, AFileSwappedForALinkBeforeTheWriteInPlaceIsNotWrittenThrough) {
    TempDirectory dir;
    hard_linked_file(dir);
    dir.write("VICTIM.BAT", "precious\r\n");
    SwapsTheFileForALink sys;
    FileFailure why;
    EXPECT_FALSE(save_launcher(all_set(), sys, &why));
    EXPECT_EQ(why.cause, std::strerror(ELOOP));
    EXPECT_EQ(dir.read("VICTIM.BAT"), "precious\r\n");
    EXPECT_EQ(dir.read("OTHER.BAT"), kOldLine);
}

// The old bytes of a write in place are read through a handle of their
// own; should that be of another file (the name swapped meanwhile), they
// are no bytes to put back, and nothing is written.
class ReadsAnotherFile : public PosixSysCalls {
  public:
    int open(int at, const std::string& name, OpenPurpose purpose,
             std::uint32_t permissions) override {
        const bool other = purpose == OpenPurpose::kRead && name == "QXS.BAT";
        return PosixSysCalls::open(at, other ? "VICTIM.BAT" : name, purpose, permissions);
    }
};

TEST(LauncherSave, AWriteInPlaceWhoseOldBytesComeFromAnotherFileWritesNothing) {
    TempDirectory dir;
    hard_linked_file(dir);
    dir.write("VICTIM.BAT", "precious\r\n");
    ReadsAnotherFile sys;
    FileFailure why;
    EXPECT_FALSE(save_launcher(all_set(), sys, &why));
    EXPECT_EQ(why.cause, "File replaced during the save");
    EXPECT_EQ(dir.read("QXS.BAT"), kOldLine);
    EXPECT_EQ(dir.read("VICTIM.BAT"), "precious\r\n");
}

// The ways a save meets, each set up in a fresh folder.
struct Start {
    const char* name;
    const char* old;   // nullptr: no file
    bool second_name;  // a hard link, so the write in place
};
constexpr const char* kLongOld = "qx-terr 2ep\r\nREM a second line, longer than the new one\r\n";
constexpr Start kStarts[] = {
    {"new file", nullptr, false},
    {"replace", kOldLine, false},
    {"in place", kOldLine, true},
    {"in place, cut", kLongOld, true},
};

void set_up(TempDirectory& dir, const Start& start) {
    if (!start.old) return;
    dir.write("QXS.BAT", start.old);
    if (start.second_name) {
        ASSERT_EQ(::link("QXS.BAT", "OTHER.BAT"), 0);
    }
}

// The file as the save found it: its old bytes or, absent, nothing.
void expect_as_before(TempDirectory& dir, const Start& start, const std::string& names) {
    EXPECT_EQ(dir.exists("QXS.BAT"), start.old != nullptr);
    if (start.old) {
        EXPECT_EQ(dir.read("QXS.BAT"), start.old);
    }
    if (start.second_name) {
        EXPECT_EQ(dir.read("OTHER.BAT"), start.old);
    }
    EXPECT_EQ(dir.listing(), names);
}

// A write that takes fewer bytes than asked means no room for the rest, as
// DOS reports a full disk: the save fails, and what the short write
// changed goes back.
TEST(LauncherSave, AShortWriteIsAFullDisk) {
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.name);
        TempDirectory dir;
        set_up(dir, start);
        const std::string names = dir.listing();
        FaultySysCalls sys;
        sys.limit_writes(5);
        FileFailure why;
        EXPECT_FALSE(save_launcher(all_set(), sys, &why));
        EXPECT_EQ(why.cause, std::strerror(ENOSPC));
        expect_as_before(dir, start, names);
    }
}

TEST(LauncherSave, InterruptedCallsAreMadeAgain) {
    for (Call call : {Call::kOpen, Call::kWriteAt, Call::kSync, Call::kLinkStatus,
                      Call::kListDirectory, Call::kRename, Call::kStatus, Call::kRead}) {
        SCOPED_TRACE(testing::call_name(call));
        TempDirectory dir;
        FaultySysCalls sys;
        sys.fail(call, 1, EINTR, 2);
        ASSERT_TRUE(save_launcher(all_set(), sys));
        EXPECT_EQ(sys.failed(), call);
        EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

// A drive that says a write took every byte while it kept none, half, or
// put them three bytes on: once, at each write of each way, or at every
// write from there on, so that the put-back is lost too. "Saved" comes only
// with the new line read back from the file; where one write lied, the file
// holds its old bytes or the new line; where a put-back was lost too, the
// cause says the drive did not keep what was written.
TEST(LauncherSave, ADriveThatLiesAboutWritesNeverGetsASavedThatIsNot) {
    const Lie lies[] = {Lie::kStoresNothing, Lie::kStoresPart, Lie::kStoresElsewhere};
    int lies_met = 0;
    for (const Start& start : kStarts) {
        for (const Lie lie : lies) {
            for (int nth = 1; nth <= 4; ++nth) {
                for (const int times : {1, 100}) {
                    SCOPED_TRACE(std::string(start.name) + ", lie " +
                                 std::to_string(static_cast<int>(lie)) + " at write " +
                                 std::to_string(nth) + (times > 1 ? " and on" : ""));
                    TempDirectory dir;
                    set_up(dir, start);
                    const std::string names = dir.listing();
                    FaultySysCalls sys;
                    sys.lie_about_writes(lie, nth, times);
                    FileFailure why;
                    const bool saved = save_launcher(all_set(), sys, &why);
                    if (sys.count(Call::kWriteAt) < nth) {
                        EXPECT_TRUE(saved);  // no write lied
                        continue;
                    }
                    ++lies_met;
                    const std::string now = dir.read("QXS.BAT");
                    if (saved) {
                        EXPECT_EQ(now, kNewLine);
                    } else {
                        EXPECT_FALSE(why.cause.empty());
                    }
                    if (start.second_name) {
                        EXPECT_EQ(dir.read("OTHER.BAT"), now);
                    }
                    const bool as_before = start.old ? now == start.old : !dir.exists("QXS.BAT");
                    if (times == 1) {
                        EXPECT_TRUE(as_before || now == kNewLine) << now;
                        if (as_before) {
                            EXPECT_EQ(dir.listing(), names);
                        } else {
                            EXPECT_EQ(dir.listing(), start.old ? names : "QXS.BAT");
                        }
                    } else if (!as_before && now != kNewLine) {
                        EXPECT_EQ(why.cause, "The drive did not keep what was written");
                    }
                }
            }
        }
    }
    // At least the first write of every way lied, once and from there on.
    EXPECT_GE(lies_met, static_cast<int>(std::size(kStarts) * std::size(lies) * 2));
}

// A truncate refused (as a FUSE FAT driver refuses one on a full volume,
// with EPERM): the old bytes go back; a file as long as the line, or
// shorter, is not cut at all, so that a driver refusing every truncate
// still takes the line.
TEST(LauncherSave, ATruncateRefusedPutsTheOldBytesBackAndNoFileIsCutToItsOwnLength) {
    {
        TempDirectory dir;
        set_up(dir, kStarts[3]);
        const std::string names = dir.listing();
        FaultySysCalls sys;
        sys.fail(Call::kTruncate, 1, EPERM, 100);
        FileFailure why;
        EXPECT_FALSE(save_launcher(all_set(), sys, &why));
        EXPECT_EQ(why.cause, std::strerror(EPERM));
        expect_as_before(dir, kStarts[3], names);
    }
    for (const char* old : {"qx-terr 2ep9zde\r\n", "qx-terr\r\n"}) {
        SCOPED_TRACE(old);
        TempDirectory dir;
        dir.write("QXS.BAT", old);
        ASSERT_EQ(::link("QXS.BAT", "OTHER.BAT"), 0);
        FaultySysCalls sys;
        sys.fail(Call::kTruncate, 1, EPERM, 100);
        EXPECT_TRUE(save_launcher(all_set(), sys));
        EXPECT_EQ(sys.count(Call::kTruncate), 0);
        EXPECT_EQ(dir.read("OTHER.BAT"), kNewLine);
    }
}

// The new line is in place but its rename may not survive a crash: that is
// no success, so DISK ERROR, with the file holding the new line complete.
TEST(LauncherSave, DirectorySyncFailureIsReportedWithTheNewLineInPlace) {
    TempDirectory dir;
    dir.write("QXS.BAT", kOldLine);
    FaultySysCalls sys;
    sys.fail(Call::kSync, 2, EIO);  // the second sync is the directory's
    EXPECT_FALSE(save_launcher(all_set(), sys));
    EXPECT_EQ(dir.read("QXS.BAT"), kNewLine);
    EXPECT_EQ(dir.listing(), "QXS.BAT");
}

// Runs `save` in a child process as the nobody user. Nothing when no such
// user can be had; otherwise whether the save succeeded.
std::optional<bool> save_as_nobody() {
    if (::geteuid() != 0) {
        PosixSysCalls sys;
        return save_launcher(LaunchConfig{}, sys);
    }
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        PosixSysCalls sys;
        ::_exit(save_launcher(LaunchConfig{}, sys) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

// A folder the user may write but not read cannot be opened to sync it, so
// a replace there could not be made to last: the save sees that before it
// changes anything, and writes an existing file in place.
TEST(LauncherSave, AFolderThatMayNotBeReadTakesTheWriteInPlaceOrChangesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder the user may not read";
    for (bool had_file : {true, false}) {
        SCOPED_TRACE(had_file ? "a file of the user's" : "no file");
        TempDirectory dir;
        if (had_file) {
            dir.write("QXS.BAT", kNewLine);
            ASSERT_EQ(::chown("QXS.BAT", 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(dir.path().c_str(), 0333), 0);
        auto saved = save_as_nobody();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(*saved, had_file);
        EXPECT_EQ(dir.listing(), had_file ? "QXS.BAT" : "");
        if (had_file) {
            EXPECT_EQ(dir.read("QXS.BAT"), launcher_line(LaunchConfig{}));
        }
    }
}

TEST(LauncherSave, RealPermissionFailuresAsAnUnprivilegedUser) {
    {
        TempDirectory dir;  // a read-only directory: nothing can be created
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        auto saved = save_as_nobody();
        if (!saved) GTEST_SKIP() << "cannot run as an unprivileged user";
        EXPECT_FALSE(*saved);
        EXPECT_EQ(dir.listing(), "");
    }
    if (::geteuid() == 0) {
        TempDirectory dir;  // someone else's file that the user may not write
        dir.write("QXS.BAT", "qx-terr a\r\n");
        ASSERT_EQ(::chmod("QXS.BAT", 0644), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        auto saved = save_as_nobody();
        ASSERT_TRUE(saved.has_value());
        EXPECT_FALSE(*saved);
        EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr a\r\n");
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

}  // namespace
}  // namespace configqx
