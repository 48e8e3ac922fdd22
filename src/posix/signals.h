#pragma once

#include <signal.h>
#include <termios.h>

#include <optional>
#include <string>

namespace configqx {

// Signals reach the program through a pipe that wakes its waits; the
// handlers themselves only write the signal number into it. Every signal
// whose default action ends the process is watched so, and ends the
// program once the terminal is restored. Crash signals are the exception:
// they restore the terminal on the spot, on a stack of their own, from
// state made ready beforehand, with async-signal-safe calls only, and die.
class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Readable while signals wait to be collected.
    int wake_fd() const;
    // Moves the signals that arrived into the pending set, each once
    // however often it came.
    void collect();
    bool any_pending() const;
    // With `on`, a signal that ends the program interrupts the system call
    // it comes in (which fails with EINTR), where the call allows it; else
    // the call goes on.
    static void interrupt_calls(bool on);
    // A pending signal that ends the program, if any.
    std::optional<int> ending() const;
    // Whether `sig` was pending; it is no longer.
    bool take(int sig);

    // What a crash must restore: the terminal settings and the bytes that
    // undo our terminal modes, written to `out_fd`. `shared_flags` are the
    // flags of `out_fd` when it is the shell's own file, whose writes may
    // block (else -1): a signal that ends the program, or a crash, makes it
    // non-blocking, so that a write the terminal does not take ends, and a
    // crash restores the flags. Cleared with forget_terminal().
    static void remember_terminal(int in_fd, int out_fd, const termios& settings,
                                  const std::string& reset, int shared_flags);
    static void forget_terminal();

  private:
    sigset_t pending_;
};

// Stops the program as Ctrl-Z asks, with the default action of SIGTSTP,
// and returns once it is continued.
void stop_self();

// Ends the program by `sig` with its default action, so that the parent
// sees a death by that signal.
[[noreturn]] void die_of_signal(int sig);

}  // namespace configqx
