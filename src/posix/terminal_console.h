#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/model_console.h"
#include "console/text_console.h"
#include "posix/key_decoder.h"
#include "posix/renderer.h"
#include "posix/signals.h"
#include "posix/terminal_output.h"
#include "posix/terminal_setup.h"

namespace configqx {

// The console on a real terminal. The screen model is the truth; the
// terminal is painted from it by difference, in one write, whenever the
// program waits for a key and when it ends.
class TerminalConsole : public ModelConsole {
  public:
    struct Options {
        int in_fd = 0;
        int out_fd = 1;
        bool utf8 = true;
        int escape_wait_ms = KeyDecoder::Options{}.escape_wait_ms;
        // The terminal's erases blank in the current background (bce).
        bool erases_in_colour = false;
    };

    // Throws ConsoleError when the terminal cannot be set up.
    explicit TerminalConsole(Options options);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void play_tone(int frequency_hz, double duration_ticks) override;
    void start_up(int mode) override;
    // While the launcher file is read back, a signal that ends the program
    // cuts the read short: a call it interrupts fails, and the next one
    // ends the program (end_if_signalled).
    void reloading(bool on) override;
    // During a reload, ends the program (throws Interrupted) when a signal
    // asked for that; else does nothing.
    void end_if_signalled();

    // Paints the last changes, leaves the shell prompt below what the
    // program left on the screen and gives the terminal back exactly as
    // it was found. Runs once and never throws; the destructor calls it
    // too. After a signal that ends the program it writes only what the
    // terminal takes at once.
    void finish();
    // The signal that ends the program, or 0: the program dies of it once
    // the console is gone.
    int ending_signal() const { return ending_signal_; }

  private:
    std::optional<std::string> read_key(Cursor cursor, int timeout_ms) override;
    // The mode set-up still to send, the given paint and the bells.
    std::string take_output(const std::string& painted);
    void paint(Cursor cursor);
    void send(const std::string& bytes);
    void wait_for_input(int timeout_ms);
    void handle_signals();
    [[noreturn]] void end(int sig);
    // Moves the cursor below what the program shows, for the shell, and
    // erases what lies below in the colours then set.
    std::string below_the_screen() const;
    void suspend_terminal();
    void resume_terminal();

    Options options_;
    SignalWatch signals_;
    RawMode raw_;
    TerminalOutput output_;
    Cp437Glyphs glyphs_;
    Renderer renderer_;
    KeyDecoder decoder_;
    std::string pending_setup_;
    int bells_ = 0;
    int ending_signal_ = 0;
    bool finished_ = false;
    bool reloading_ = false;
};

}  // namespace configqx
