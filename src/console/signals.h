#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace configqx {

// Signals reach the program through a pipe that wakes the key wait; the
// handlers themselves only write the signal number into it. Crash signals
// are the exception: they restore the terminal on the spot from state made
// ready beforehand, with async-signal-safe calls only, and die.
class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int wake_fd() const;
    // The next signal that arrived, if any.
    std::optional<int> take();

    // What a crash must restore: the terminal settings and the bytes that
    // undo our terminal modes. Cleared with forget_terminal().
    static void remember_terminal(int in_fd, int out_fd, const termios& settings,
                                  const std::string& reset);
    static void forget_terminal();
};

// Stops the program as Ctrl-Z asks, with the default action of SIGTSTP,
// and returns once it is continued.
void stop_self();

}  // namespace configqx
