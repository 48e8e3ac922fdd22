#include "posix/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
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

bool restarts(int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return (now.sa_flags & SA_RESTART) != 0;
}

// While a reload reads, a signal that ends the program interrupts the call
// it comes in; at other times the calls go on, and the kept signals
// (Ctrl-Z, a resize) never interrupt one.
TEST(SignalWatch, EndingSignalsInterruptCallsOnlyWhenAsked) {
    SignalWatch watch;
    EXPECT_TRUE(restarts(SIGINT));
    SignalWatch::interrupt_calls(true);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) EXPECT_FALSE(restarts(sig)) << sig;
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) EXPECT_TRUE(restarts(sig)) << sig;

    // A read that waits for ever ends on the signal, on a timer that
    // repeats so that one tick surely comes while the read waits (not
    // tried where the signal would restart it: that read would never end).
    if (restarts(SIGALRM)) return;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    itimerval every_50_ms{{0, 50000}, {0, 50000}};
    ::setitimer(ITIMER_REAL, &every_50_ms, nullptr);
    char byte;
    const ssize_t n = ::read(fds[0], &byte, 1);
    const int error = errno;
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(error, EINTR);
    watch.collect();
    EXPECT_EQ(watch.ending(), SIGALRM);

    SignalWatch::interrupt_calls(false);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) EXPECT_TRUE(restarts(sig)) << sig;
    ::close(fds[0]);
    ::close(fds[1]);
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
