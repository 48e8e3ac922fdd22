/*
 * Queues arriving signals as single bytes in a pipe, from which take hands out one per call. The
 * state is global because a handler receives nothing but the signal number, so only one
 * SignalWatch can be in use at a time. A crash bypasses the pipe and works from the copies that
 * remember_terminal made.
 */
#include "console/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace configqx {
namespace {

int g_pipe[2] = {-1, -1};

// Terminal state for the crash handler, written before it can run.
int g_tty_in = -1;
int g_tty_out = -1;
termios g_settings{};
char g_reset[128];
std::size_t g_reset_length = 0;
volatile sig_atomic_t g_have_terminal = 0;

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGCONT};
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void on_signal(int sig) {
    // The interrupted code may be about to read errno, which write can change.
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void on_crash(int sig) {
    if (g_have_terminal) {
        [[maybe_unused]] ssize_t n = ::write(g_tty_out, g_reset, g_reset_length);
        ::tcsetattr(g_tty_in, TCSAFLUSH, &g_settings);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND brings back the default action as on_crash is entered, so the same signal
    // cannot run it twice.
    action.sa_flags = handler == on_crash ? SA_RESETHAND : SA_RESTART;
    ::sigaction(sig, &action, nullptr);
}

}  // namespace

SignalWatch::SignalWatch() {
    if (::pipe(g_pipe) == 0) {
        // Without blocking, a full pipe cannot hang a handler, and an empty one lets take return
        // nothing.
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int sig : kWatched) install(sig, on_signal);
    for (int sig : kCrashes) install(sig, on_crash);
}

SignalWatch::~SignalWatch() {
    // The handlers go before the pipe, so that none writes to a closed descriptor.
    for (int sig : kWatched) ::signal(sig, SIG_DFL);
    for (int sig : kCrashes) ::signal(sig, SIG_DFL);
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int SignalWatch::wake_fd() const {
    return g_pipe[0];
}

std::optional<int> SignalWatch::take() {
    unsigned char byte;
    if (::read(g_pipe[0], &byte, 1) == 1) return static_cast<int>(byte);
    return std::nullopt;
}

void SignalWatch::remember_terminal(int in_fd, int out_fd, const termios& settings,
                                    const std::string& reset) {
    // The flag is lowered before the copies change and raised after them, since on_crash restores
    // only while it is set.
    g_have_terminal = 0;
    g_tty_in = in_fd;
    g_tty_out = out_fd;
    g_settings = settings;
    g_reset_length = std::min(reset.size(), sizeof g_reset);
    std::memcpy(g_reset, reset.data(), g_reset_length);
    g_have_terminal = 1;
}

void SignalWatch::forget_terminal() {
    g_have_terminal = 0;
}

void stop_self() {
    ::signal(SIGTSTP, SIG_DFL);
    // A blocked SIGTSTP would stay pending, and raise would return without stopping the program.
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::raise(SIGTSTP);
    // Running again: watch Ctrl-Z as before.
    install(SIGTSTP, on_signal);
}

}  // namespace configqx
