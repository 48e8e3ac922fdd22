#include "posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exit_status.h"

namespace configqx {
namespace {

int g_pipe[2] = {-1, -1};

// Terminal state for the crash handler, written before it can run.
int g_tty_in = -1;
int g_tty_out = -1;
termios g_settings{};
char g_reset[128];
std::size_t g_reset_length = 0;
int g_shared_flags = -1;
volatile sig_atomic_t g_have_terminal = 0;
// The signals that end the program, for the handler to tell them.
sigset_t g_ending;

// The crash handler's own stack, so that a stack overflow still restores
// the terminal.
alignas(16) char g_crash_stack[64 * 1024];
stack_t g_old_stack{};

// Signals the program acts on without ending.
constexpr int kKept[] = {SIGTSTP, SIGWINCH, SIGCONT};
// Signals of a fault in the program itself, handled where they strike.
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// Every other signal whose default action ends the process; the real-time
// signals are added to them.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                           SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                           SIGXFSZ, SIGPIPE, SIGIO,     SIGPWR,  SIGSTKFLT};

template <class Fn>
void for_each_ending(Fn&& fn) {
    for (int sig : kEnding) fn(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fn(sig);
}

// A write to the shell's file of the terminal that waits for a terminal
// taking no output returns at once from now on (a blocked one, restarted
// after the handler, too).
void stop_blocking_writes() {
    if (g_have_terminal && g_shared_flags >= 0) {
        ::fcntl(g_tty_out, F_SETFL, g_shared_flags | O_NONBLOCK);
    }
}

void on_signal(int sig) {
    int saved = errno;
    if (sigismember(&g_ending, sig) == 1) stop_blocking_writes();
    unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void on_crash(int sig) {
    if (g_have_terminal) {
        stop_blocking_writes();
        // At once: a terminal that takes no output must not hold the end;
        // what it did not take is dropped, so that the modes get back.
        // Output stopped rather than stalled is started, as it ran when
        // the program began.
        auto length = static_cast<ssize_t>(g_reset_length);
        if (::write(g_tty_out, g_reset, g_reset_length) != length) {
            ::tcflush(g_tty_out, TCOFLUSH);
            if (::write(g_tty_out, g_reset, g_reset_length) != length) {
                ::tcflow(g_tty_out, TCOON);
                [[maybe_unused]] ssize_t n = ::write(g_tty_out, g_reset, g_reset_length);
            }
        }
        ::tcflush(g_tty_in, TCIFLUSH);
        ::tcsetattr(g_tty_in, TCSANOW, &g_settings);
        if (g_shared_flags >= 0) ::fcntl(g_tty_out, F_SETFL, g_shared_flags);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Signals that were ignored when the program started (nohup, a job started
// in the background by a shell without job control): they stay ignored, as
// the one who started the program asked.
sigset_t g_ignored_at_start;

// Whether the calls a signal that ends the program comes in go on.
bool g_ending_restarts = true;

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    const bool restart = g_ending_restarts || sigismember(&g_ending, sig) != 1;
    action.sa_flags = handler == on_crash ? SA_RESETHAND | SA_ONSTACK : restart ? SA_RESTART : 0;
    struct sigaction old {};
    if (handler != on_crash && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        sigaddset(&g_ignored_at_start, sig);
        return;
    }
    ::sigaction(sig, &action, nullptr);
}

void restore_default(int sig) {
    if (sigismember(&g_ignored_at_start, sig) != 1) ::signal(sig, SIG_DFL);
}

// The default action, and the signal no longer blocked: raised, it acts at
// once.
void restore_default_unblocked(int sig) {
    restore_default(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

SignalWatch::SignalWatch() {
    sigemptyset(&pending_);
    sigemptyset(&g_ignored_at_start);
    if (::pipe(g_pipe) == 0) {
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    stack_t stack{};
    stack.ss_sp = g_crash_stack;
    stack.ss_size = sizeof g_crash_stack;
    ::sigaltstack(&stack, &g_old_stack);
    sigemptyset(&g_ending);
    for_each_ending([](int sig) { sigaddset(&g_ending, sig); });
    for (int sig : kKept) install(sig, on_signal);
    for_each_ending([](int sig) { install(sig, on_signal); });
    for (int sig : kCrashes) install(sig, on_crash);
}

SignalWatch::~SignalWatch() {
    for (int sig : kKept) restore_default(sig);
    for_each_ending(restore_default);
    for (int sig : kCrashes) restore_default(sig);
    ::sigaltstack(&g_old_stack, nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int SignalWatch::wake_fd() const {
    return g_pipe[0];
}

void SignalWatch::collect() {
    unsigned char bytes[64];
    ssize_t n;
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) sigaddset(&pending_, bytes[i]);
    }
}

void SignalWatch::interrupt_calls(bool on) {
    if (g_ending_restarts == !on) return;
    g_ending_restarts = !on;
    for_each_ending([](int sig) {
        if (sigismember(&g_ignored_at_start, sig) != 1) install(sig, on_signal);
    });
}

bool SignalWatch::any_pending() const {
    return !sigisemptyset(&pending_);
}

std::optional<int> SignalWatch::ending() const {
    std::optional<int> found;
    for_each_ending([&](int sig) {
        if (!found && sigismember(&pending_, sig) == 1) found = sig;
    });
    return found;
}

bool SignalWatch::take(int sig) {
    const bool was = sigismember(&pending_, sig) == 1;
    sigdelset(&pending_, sig);
    return was;
}

void SignalWatch::remember_terminal(int in_fd, int out_fd, const termios& settings,
                                    const std::string& reset, int shared_flags) {
    g_have_terminal = 0;
    g_tty_in = in_fd;
    g_tty_out = out_fd;
    g_shared_flags = shared_flags;
    g_settings = settings;
    g_reset_length = std::min(reset.size(), sizeof g_reset);
    std::memcpy(g_reset, reset.data(), g_reset_length);
    g_have_terminal = 1;
}

void SignalWatch::forget_terminal() {
    g_have_terminal = 0;
}

void stop_self() {
    restore_default_unblocked(SIGTSTP);
    ::raise(SIGTSTP);
    // Running again: watch Ctrl-Z as before.
    install(SIGTSTP, on_signal);
}

void die_of_signal(int sig) {
    restore_default_unblocked(sig);
    ::raise(sig);
    // Only a signal whose default action does not end the process gets here.
    ::_exit(kSignalStatusBase + sig);
}

}  // namespace configqx
