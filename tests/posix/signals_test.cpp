#include "posix/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace configqx {
namespace {

TEST(SignalWatch, EachSignalIsPendingOnceHoweverOftenItCame) {
    SignalWatch watch;
    for (int i = 0; i < 3; ++i) ::raise(SIGTSTP);  // Ctrl-Z pressed three times
    ::raise(SIGWINCH);
    watch.collect();
    EXPECT_FALSE(watch.ending());
    EXPECT_TRUE(watch.take(SIGTSTP));
    EXPECT_FALSE(watch.take(SIGTSTP));  // one stop
    EXPECT_TRUE(watch.take(SIGWINCH));
    EXPECT_FALSE(watch.any_pending());
}

TEST(SignalWatch, SignalsThatEndTheProcessEndTheProgram) {
    // A real-time signal from the low end: qemu-user, which runs the arm64
    // tests, keeps the highest ones for itself.
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ, SIGRTMIN + 1}) {
        SignalWatch watch;
        ::raise(sig);
        watch.collect();
        EXPECT_EQ(watch.ending(), sig) << strsignal(sig);
    }
}

TEST(SignalWatch, SignalsIgnoredAtStartStayIgnored) {
    // As under nohup, or for a job a shell without job control started.
    for (int sig : {SIGHUP, SIGINT, SIGTSTP}) {
        ::signal(sig, SIG_IGN);
        {
            SignalWatch watch;
            ::raise(sig);
            watch.collect();
            EXPECT_FALSE(watch.ending()) << strsignal(sig);
            EXPECT_FALSE(watch.any_pending()) << strsignal(sig);
        }
        struct sigaction after {};
        ::sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << strsignal(sig);
        ::signal(sig, SIG_DFL);
    }
}

// Deep enough to overflow any stack, but not endless, so that the compiler
// neither warns nor turns it into a loop.
[[gnu::noinline]] int overflow(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 1 << 30) return overflow(depth + 1) + frame[0];
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define CONFIGQX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONFIGQX_ASAN 1
#endif
#endif

TEST(SignalWatchDeathTest, AStackOverflowStillRestoresTheTerminal) {
#ifdef CONFIGQX_ASAN
    GTEST_SKIP() << "the address sanitizer takes stack overflows itself";
#endif
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    // The slave stands for the shell's own file of the terminal, whose
    // writes may block: the crash writes to it without blocking and gives
    // its flags back.
    const int flags = ::fcntl(slave, F_GETFL);
    EXPECT_EXIT(
        {
            SignalWatch watch;
            termios raw = before;
            ::cfmakeraw(&raw);
            ::tcsetattr(slave, TCSANOW, &raw);
            SignalWatch::remember_terminal(slave, slave, before, "restored", flags);
            overflow(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(::fcntl(slave, F_GETFL), flags);
    char buffer[64] = {};
    pollfd ready{master, POLLIN, 0};
    ssize_t n = ::poll(&ready, 1, 1000) == 1 ? ::read(master, buffer, sizeof buffer - 1) : 0;
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "restored");
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace configqx
