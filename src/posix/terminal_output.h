#pragma once

#include <string_view>

namespace configqx {

// The way to the terminal's screen on an open file of its own that never
// blocks, so that a wait for a terminal that takes no output (a stalled
// link, flow control) can end on a signal, and so that the shell's own
// file of the terminal keeps its flags. Where the terminal cannot be
// opened anew (it belongs to another user, as after su), the shell's file
// serves; a signal that ends the program makes it non-blocking (see
// SignalWatch::remember_terminal) and give_back() restores its flags.
class TerminalOutput {
  public:
    enum class Result { kWritten, kWoken, kGone };

    explicit TerminalOutput(int fd);
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    int fd() const { return fd_; }
    // The flags of the shell's file when that one serves, else -1.
    int shared_flags() const { return shared_flags_; }
    // Writes `data` and drops what was written from it. Waits while the
    // terminal takes nothing, until `wake_fd` is readable (kWoken, with
    // the rest still in `data`) or the terminal is gone.
    Result write(std::string_view& data, int wake_fd);
    // Writes what the terminal takes without waiting; drops the rest.
    // False when it took not all.
    bool write_at_once(std::string_view data);
    // Drops what was written and the terminal has not yet taken.
    void discard_unsent();
    // Starts output that was stopped (tcflow), as it ran when the program
    // began.
    void restart();
    // The shell's file with the flags it had.
    void give_back();

  private:
    int fd_;
    bool own_ = false;
    int shared_flags_ = -1;
};

}  // namespace configqx
