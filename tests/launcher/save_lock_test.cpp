// Two programs saving the same launcher file at once: real processes on
// real files, each with the system's own file calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "posix/posix_sys_calls.h"
#include "support/option_configs.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::TempDirectory;

constexpr int kRuns = 150;

// A lock of the current folder of our own, as another program's save holds it.
class FolderLock {
  public:
    FolderLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool take() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

  private:
    int fd_;
};

// A child process that saves `config` once the gate opens, and ends with
// 0 when the save said it saved, 1 when it did not.
pid_t start_saver(const LaunchConfig& config, const int (&gate)[2]) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(gate[1]);
    char byte;
    while (::read(gate[0], &byte, 1) > 0) {
    }
    PosixSysCalls sys;
    ::_exit(save_launcher(config, sys) ? 0 : 1);
}

int exit_status(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Two savers of two lines of different lengths, let go at one moment, run
// after run: the file always ends with one of the two lines whole, and
// each saver that said it saved had its line there before the other began.
TEST(SaveLock, TwoProgramsSavingAtOnceNeverMixTheirLines) {
    const LaunchConfig longer = testing::all_set();  // the longest line
    const LaunchConfig shorter = testing::config_from_number(2);
    const std::string lines[] = {launcher_line(longer), launcher_line(shorter)};
    ASSERT_NE(lines[0].size(), lines[1].size());
    for (const bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "written in place (a second name)" : "replaced");
        TempDirectory dir;
        dir.write("QXS.BAT", "qx-terr 2\r\n");
        if (in_place) {
            ASSERT_EQ(::link("QXS.BAT", "OTHER.BAT"), 0);
        }
        int mixed = 0;
        int refused = 0;
        for (int run = 0; run < kRuns; ++run) {
            int gate[2];
            ASSERT_EQ(::pipe(gate), 0);
            const pid_t first = start_saver(longer, gate);
            const pid_t second = start_saver(shorter, gate);
            ::close(gate[0]);
            ::close(gate[1]);  // both go
            ASSERT_GT(first, 0);
            ASSERT_GT(second, 0);
            const int first_status = exit_status(first);
            const int second_status = exit_status(second);
            refused += (first_status != 0) + (second_status != 0);
            const std::string now = dir.read("QXS.BAT");
            if (now != lines[0] && now != lines[1]) ++mixed;
            if (in_place) {
                EXPECT_EQ(dir.read("OTHER.BAT"), now);
            }
        }
        std::printf("%s: %d runs, %d mixed, %d saves refused\n", in_place ? "in place" : "replace",
                    kRuns, mixed, refused);
        EXPECT_EQ(mixed, 0);
        EXPECT_EQ(refused, 0);  // the second waits for the first
        EXPECT_EQ(dir.listing(), in_place ? "OTHER.BAT QXS.BAT" : "QXS.BAT");
    }
}

TEST(SaveLock, ASaveThatAnotherProgramHoldsOffFailsAndChangesNothing) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr 2\r\n");
    FolderLock other;
    ASSERT_TRUE(other.take());
    PosixSysCalls sys;
    FileFailure why;
    EXPECT_FALSE(save_launcher(testing::all_set(), sys, &why));
    EXPECT_EQ(why.cause, "Another program is saving this file");
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr 2\r\n");
    EXPECT_EQ(dir.listing(), "QXS.BAT");
}

TEST(SaveLock, ASaveWaitsForAnotherThatEndsSoon) {
    TempDirectory dir;
    dir.write("QXS.BAT", "qx-terr 2\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        FolderLock lock;
        const char held = lock.take() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(2);
        ::usleep(200 * 1000);  // well within the wait
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    PosixSysCalls sys;
    EXPECT_TRUE(save_launcher(testing::all_set(), sys));
    EXPECT_EQ(exit_status(holder), 0);
    EXPECT_EQ(dir.read("QXS.BAT"), "qx-terr b19epzd\r\n");
}

}  // namespace
}  // namespace configqx
