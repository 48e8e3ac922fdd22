/*
 * Exercises reload_launcher and save_launcher on real files, with the system calls passed in so
 * that FaultySysCalls can fail, interrupt or shorten them. Reload tests compare the outcome and
 * the seven codes with the first line of the file; save tests compare the exact bytes, the
 * permission bits and the directory listing, which would show a temporary file left behind. File
 * names are relative, so a test makes its TempDirectory before it touches a file.
 */
#include "config/launcher_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "config/launcher_format.h"
#include "support/config_bits.h"
#include "support/faulty_sys_calls.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::Call;
using testing::FaultySysCalls;
using testing::TempDirectory;

// One place for each code lets a single comparison cover them all: file store "a" with screen mode
// "e" gives "a__e___".
std::string codes(const LaunchConfig& c) {
    // In file order, with '_' for an empty code, so every case is visible.
    std::string out;
    for (const std::string* code :
         {&c.file_store, &c.cad_store, &c.graphics_printer, &c.screen_mode, &c.printer_toggle,
          &c.zenith_toggle, &c.description_toggle}) {
        out += code->empty() ? "_" : *code;
    }
    return out;
}

// With no code empty, a reload that clears one shows as '_', and a reload that changes nothing
// still reads "b19epzd".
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

TEST(LauncherReload, TableOfFiles) {
    // The first eight characters never count as switches: "ab19epzdx" leaves only the x to look
    // at, so no code is set. Where several storage switches compete, b wins over a and a over 2,
    // whatever their order. The line ends at CR, LF or the end of the file, and later lines are
    // ignored. A loaded file clears the codes it does not mention, while an empty file fails and
    // leaves them alone.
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
    // A missing file has its own outcome, apart from a file that is there but cannot be read.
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
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a blocking
    // open would hang the test.
    ASSERT_EQ(::mkfifo("QXS.BAT", 0644), 0);  // must not block
    EXPECT_EQ(reload_launcher(config, sys), ReloadOutcome::kFailed);
}

TEST(LauncherReload, FailuresOfEachCallTakeTheErrorRouteAndInterruptionsAreRetried) {
    const struct {
        Call call;
        int error;
        ReloadOutcome outcome;
    } cases[] = {
        {Call::kOpen, EACCES, ReloadOutcome::kFailed},
        {Call::kOpen, EIO, ReloadOutcome::kFailed},
        {Call::kOpen, ENOENT, ReloadOutcome::kMissing},
        {Call::kFstat, EIO, ReloadOutcome::kFailed},
        {Call::kRead, EIO, ReloadOutcome::kFailed},
        {Call::kOpen, EINTR, ReloadOutcome::kLoaded},
        {Call::kRead, EINTR, ReloadOutcome::kLoaded},
    };
    for (const auto& c : cases) {
        // Packs both values into one number for the failure message: call 2 with errno 5 shows as
        // 2005.
        SCOPED_TRACE(static_cast<int>(c.call) * 1000 + c.error);
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr e\r\n");
        FaultySysCalls sys;
        // Only the first call of this kind fails, so the EINTR rows can load if the call is simply
        // made again.
        sys.fail(c.call, 1, c.error);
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
    // The filler x is no switch, and a b from the second line would show as the file store, so
    // this result comes from the first line alone.
    EXPECT_EQ(codes(config), "___e___");
    // It stopped soon after the line end instead of reading to the end.
    EXPECT_LT(sys.count(Call::kRead), 30);
}

TEST(LauncherReload, RefusesNamesThatAreNoKeyName) {
    TempDirectory dir;
    PosixSysCalls sys;
    // In turn: a path out of the directory, small letters, no characters at all, eleven
    // characters, and a slash inside the name.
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
    // Even an empty configuration keeps the space after the command word, so that the switches
    // begin after eight characters, where a reload looks for them.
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
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int bits = 0; bits < 256; ++bits) {
        LaunchConfig saved = testing::config_from_bits(static_cast<std::uint8_t>(bits));
        saved.key_name = "RT";
        ASSERT_TRUE(save_launcher(saved, sys));
        // Starting from all codes set catches a code that was saved empty but not cleared by the
        // reload. The key name must match too, since it selects RT.BAT.
        LaunchConfig loaded = all_set();
        loaded.key_name = "RT";
        ASSERT_EQ(reload_launcher(loaded, sys), ReloadOutcome::kLoaded);
        ASSERT_EQ(loaded, saved) << dir.read("RT.BAT");
    }
}

TEST(LauncherSave, ReplacesAnExistingFileAndKeepsItsPermissionBits) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr b19epzd\r\nREM second line\r\n");
    // With the common umask 022 a new file would get 0644, so finding 0640 afterwards shows that
    // the old file's bits were carried over.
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
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early.
    mode_t old = ::umask(027);
    PosixSysCalls sys;
    bool ok = save_launcher(LaunchConfig{}, sys);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat("QXS.BAT", &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LauncherSave, WritesThroughASymbolicLink) {
    TempDirectory dir;
    ASSERT_EQ(::mkdir("real", 0755), 0);
    dir.write("real/TARGET.BAT", "old\r\n");
    ASSERT_EQ(::symlink("real/TARGET.BAT", "QXS.BAT"), 0);
    PosixSysCalls sys;
    ASSERT_TRUE(save_launcher(all_set(), sys));
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. A save that renamed its new file
    // over QXS.BAT would have turned the link into a regular file.
    ASSERT_EQ(::lstat("QXS.BAT", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("real/TARGET.BAT"), "qx-terr b19epzd\r\n");
    EXPECT_EQ(dir.listing(), "QXS.BAT real");
}

TEST(LauncherSave, ReadOnlyOrOddTargetsFailAndStayAsTheyAre) {
    PosixSysCalls sys;
    {
        TempDirectory dir;  // no write bit: read-only even for root
        dir.write("QXS.BAT", "qx-terr a\r\n");
        // Replacing a file by rename needs write permission on the directory, not on the file, and
        // root passes the access check anyway. The refusal therefore has to come from the file's
        // mode bits.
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
        // The link leads to a device, which exists but is no regular file.
        ASSERT_EQ(::symlink("/dev/null", "QXS.BAT"), 0);
        EXPECT_FALSE(save_launcher(all_set(), sys));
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
    // These are the steps up to and including the rename, the last point at which the old file can
    // still stand. The first fsync is the one for the new file.
    const struct {
        Call call;
        int nth;
        int error;
    } faults[] = {
        {Call::kLstat, 1, EIO},  {Call::kAccess, 1, EACCES}, {Call::kOpen, 1, ENOSPC},
        {Call::kOpen, 1, EROFS}, {Call::kOpen, 1, EACCES},   {Call::kWrite, 1, ENOSPC},
        {Call::kWrite, 1, EIO},  {Call::kFchmod, 1, EPERM},  {Call::kFsync, 1, EIO},
        {Call::kClose, 1, EIO},  {Call::kRename, 1, EIO},    {Call::kRename, 1, EROFS},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(static_cast<int>(f.call) * 1000 + f.error);
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr a\r\n");
        FaultySysCalls sys;
        sys.fail(f.call, f.nth, f.error);
        EXPECT_FALSE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr a\r\n");
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

// Every call of a save, in turn, failing with each error a disk gives.
TEST(LauncherSave, EachCallFailingInTurn) {
    int calls = 0;
    {
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr a\r\n");
        // A run without faults counts the calls, so the loop below reaches each of them without
        // knowing their order.
        FaultySysCalls counting;
        ASSERT_TRUE(save_launcher(all_set(), counting));
        calls = counting.total_calls();
    }
    // Without a lower bound, a count of zero would let the loop pass without testing anything.
    ASSERT_GE(calls, 8);
    for (int nth = 1; nth <= calls; ++nth) {
        for (int error : {ENOSPC, EIO, EACCES, EROFS, EINTR}) {
            SCOPED_TRACE("call " + std::to_string(nth) + " errno " + std::to_string(error));
            TempDirectory dir;
            dir.write("QXS.BAT", "qx-terr a\r\n");
            FaultySysCalls sys;
            sys.fail_call_number(nth, error);
            const bool saved = save_launcher(all_set(), sys);
            EXPECT_EQ(dir.listing(), "QXS.BAT");  // never a temporary file left
            if (error == EINTR) {
                EXPECT_TRUE(saved);  // an interrupted call is made again
                EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b19epzd\r\n");
                continue;
            }
            EXPECT_FALSE(saved);
            // Until the rename the old file stands; after it only the sync of
            // the directory can fail, and the new file is then in place.
            const bool renamed = sys.count(Call::kRename) == 1 && sys.failed() != Call::kRename;
            // A rename that failed is counted as well, so the count alone does not prove that the
            // new file is in place; failed() rules that case out.
            EXPECT_EQ(dir.read("QXS.BAT"), renamed ? "qx-terr b19epzd\r\n" : "qx-terr a\r\n");
        }
    }
}

TEST(LauncherReload, EachCallFailingInTurn) {
    int calls = 0;
    {
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr e\r\n");
        FaultySysCalls counting;
        LaunchConfig config;
        ASSERT_EQ(reload_launcher(config, counting), ReloadOutcome::kLoaded);
        calls = counting.total_calls();
    }
    for (int nth = 1; nth <= calls; ++nth) {
        // ENOENT is left out because a failed open with it means kMissing, not kFailed.
        for (int error : {ENOSPC, EIO, EACCES, EROFS, EINTR}) {
            SCOPED_TRACE("call " + std::to_string(nth) + " errno " + std::to_string(error));
            TempDirectory dir;
            dir.write("QXS.BAT", "qx-terr e\r\n");
            FaultySysCalls sys;
            sys.fail_call_number(nth, error);
            LaunchConfig config = all_set();
            const ReloadOutcome outcome = reload_launcher(config, sys);
            // The final close may fail after the line was read: it is read.
            const bool closing = sys.count(Call::kClose) > 0 && nth == calls;
            if (error == EINTR || closing) {
                EXPECT_EQ(outcome, ReloadOutcome::kLoaded);
                EXPECT_EQ(codes(config), "___e___");
            } else {
                EXPECT_EQ(outcome, ReloadOutcome::kFailed);
                EXPECT_EQ(config, all_set());  // codes change only after a good read
            }
        }
    }
}

TEST(LauncherSave, InterruptedCallsAndShortWritesAreCompleted) {
    for (Call call : {Call::kOpen, Call::kWrite, Call::kFsync, Call::kFchmod, Call::kRename}) {
        SCOPED_TRACE(static_cast<int>(call));
        TempDirectory dir;
        FaultySysCalls sys;
        sys.fail(call, 1, EINTR, 2);
        // At three bytes a write, the 17 bytes of the line take six writes, each going on where
        // the last one stopped.
        sys.limit_writes(3);
        ASSERT_TRUE(save_launcher(all_set(), sys));
        EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b19epzd\r\n");
        EXPECT_EQ(dir.listing(), "QXS.BAT");
    }
}

TEST(LauncherSave, DirectorySyncFailureIsReported) {
    TempDirectory dir;
    FaultySysCalls sys;
    sys.fail(Call::kFsync, 2, EIO);  // the second fsync is the directory's
    // The new name may not survive a power cut until the directory is synced, so the save must not
    // report success.
    EXPECT_FALSE(save_launcher(all_set(), sys));
}

// Runs `save` in a child process as the nobody user. Nothing when no such
// user can be had; otherwise whether the save succeeded.
std::optional<bool> save_as_nobody() {
    // Without root the process is already unprivileged, so the save can run right here.
    if (::geteuid() != 0) {
        PosixSysCalls sys;
        return save_launcher(LaunchConfig{}, sys);
    }
    // Giving up root cannot be undone, so it happens in a child and the later tests keep their
    // rights.
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // status 3 means the switch failed, 1 that the save succeeded and 0 that it was refused;
        // _exit skips the exit handlers inherited from the test program.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        PosixSysCalls sys;
        ::_exit(save_launcher(LaunchConfig{}, sys) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status to read, so it also counts as no answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
    return WEXITSTATUS(status) == 1;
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
    // Only root can prepare a file that belongs to someone other than the user who saves.
    if (::geteuid() == 0) {
        TempDirectory dir;  // someone else's file that the user may not write
        dir.write("QXS.BAT", "qx-terr a\r\n");
        ASSERT_EQ(::chmod("QXS.BAT", 0644), 0);
        // Anyone may create and rename files in this directory, so a refusal can only come from
        // the permissions of the file itself.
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
