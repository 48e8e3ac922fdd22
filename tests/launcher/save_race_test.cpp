// A save against a neighbour who changes the path under it: a real second
// process, as another user, swapping one of its folders for a link of its
// own in a loop while saves run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "launcher/launcher_file.h"
#include "posix/posix_sys_calls.h"
#include "support/option_configs.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::TempDirectory;

constexpr uid_t kNobody = 65534;
constexpr int kRuns = 2000;
constexpr auto kMostTime = std::chrono::seconds(20);
constexpr const char* kPrecious = "precious\r\n";

// Counts the swaps the other process made, in memory both share.
class SharedCount {
  public:
    SharedCount()
        : count_(static_cast<std::atomic<long>*>(::mmap(nullptr, sizeof(std::atomic<long>),
                                                        PROT_READ | PROT_WRITE,
                                                        MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        if (count_ == MAP_FAILED) count_ = nullptr;
        if (count_) new (count_) std::atomic<long>(0);
    }
    ~SharedCount() {
        if (count_) ::munmap(count_, sizeof(std::atomic<long>));
    }
    SharedCount(const SharedCount&) = delete;
    SharedCount& operator=(const SharedCount&) = delete;
    std::atomic<long>* get() const { return count_; }

  private:
    std::atomic<long>* count_;
};

// The neighbour: as nobody, exchanges `a` and `b` in `folder` until killed.
class Swapper {
  public:
    Swapper(const std::filesystem::path& folder, std::atomic<long>* swaps) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir < 0) ::_exit(4);
        for (;;) {
            if (::renameat2(dir, "evd", dir, "evl", RENAME_EXCHANGE) != 0) ::_exit(5);
            swaps->fetch_add(1);
        }
    }
    ~Swapper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    bool started() const { return pid_ > 0; }
    // Whether it still runs (it ends only when a swap fails).
    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  private:
    pid_t pid_;
};

std::string listing(const std::filesystem::path& folder) {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        out += (out.empty() ? "" : " ") + entry.path().filename().string();
    }
    return out;
}

// The user's QXS.BAT leads to shared/evd/<way>QXS.BAT; evd is a folder of
// the neighbour's in the shared folder, swapped in a loop with evl, the
// neighbour's link to the user's folder "victim" (so that the save's folder
// is evd itself, or one below it). A save may succeed (in the neighbour's
// folder) or fail (a link of another in a shared folder, or a folder that
// became a link as it was opened), but never reaches the victim's file,
// nor leaves a temporary file beside it.
TEST(LauncherSaveRace, ANeighbourSwappingAFolderForALinkNeverReachesTheUsersOtherFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run the neighbour as another user (nobody)";
    }
    for (const std::string way : {"", "deep/"}) {
        SCOPED_TRACE(way.empty() ? "the save's folder swapped" : "a folder on the way swapped");
        TempDirectory dir;
        const auto victim = dir.path() / "victim" / way;
        const auto shared = dir.path() / "shared";
        ASSERT_TRUE(std::filesystem::create_directories(victim));
        dir.write("victim/" + way + "QXS.BAT", kPrecious);
        ASSERT_TRUE(std::filesystem::create_directory(shared));
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const auto theirs = shared / "evd" / way;
        ASSERT_TRUE(std::filesystem::create_directories(theirs));
        dir.write("shared/evd/" + way + "QXS.BAT", "qx-terr a\r\n");
        for (const auto& made : {shared / "evd", theirs, theirs / "QXS.BAT"}) {
            ASSERT_EQ(::chown(made.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::symlink((dir.path() / "victim").c_str(), (shared / "evl").c_str()), 0);
        ASSERT_EQ(::lchown((shared / "evl").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::symlink(("shared/evd/" + way + "QXS.BAT").c_str(), "QXS.BAT"), 0);

        SharedCount swaps;
        ASSERT_NE(swaps.get(), nullptr);
        Swapper neighbour(shared, swaps.get());
        ASSERT_TRUE(neighbour.started());
        const auto start = std::chrono::steady_clock::now();
        while (swaps.get()->load() == 0 && std::chrono::steady_clock::now() - start < kMostTime) {
            ASSERT_TRUE(neighbour.running()) << "the neighbour could not swap";
            ::usleep(1000);
        }
        ASSERT_GT(swaps.get()->load(), 0) << "the neighbour never swapped";

        int saved = 0;
        int refused = 0;
        PosixSysCalls sys;
        for (int run = 0; run < kRuns && std::chrono::steady_clock::now() - start < kMostTime;
             ++run) {
            LaunchConfig config = testing::config_from_number(static_cast<std::size_t>(run));
            (save_launcher(config, sys) ? saved : refused) += 1;
            ASSERT_EQ(dir.read("victim/" + way + "QXS.BAT"), kPrecious) << "after run " << run;
            ASSERT_EQ(listing(victim), "QXS.BAT") << "after run " << run;
        }
        ASSERT_TRUE(neighbour.running());
        std::printf(
            "race, %s: %d saves (%d saved in the neighbour's folder, %d refused), %ld swaps\n",
            way.empty() ? "the save's folder" : "a folder on the way", saved + refused, saved,
            refused, swaps.get()->load());
        EXPECT_GT(saved + refused, 100);
    }
}

}  // namespace
}  // namespace configqx
