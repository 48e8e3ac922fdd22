#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/interrupted.h"
#include "console/key_decoder.h"
#include "console/model_console.h"
#include "console/renderer.h"
#include "console/signals.h"
#include "console/terminal_setup.h"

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
        int escape_wait_ms = 50;
    };

    explicit TerminalConsole(Options options);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    char wait_key() override;
    std::string poll_key() override;
    void play_tone(int frequency_hz, double duration_ticks) override;
    void start_up(int mode) override;
    void after_tone(int, int) override {}
    void before_error() override {}

    // Paints the last changes, leaves the shell prompt below what the
    // program left on the screen and gives the terminal back exactly as
    // it was found. Runs once; the destructor calls it too.
    void finish();

  private:
    std::optional<std::string> read_key(bool wait_for_ever, bool cursor_visible);
    // The mode set-up still to send, then `painted`, then the bells.
    std::string take_output(const std::string& painted);
    void paint(bool cursor_visible);
    void send(const std::string& bytes);
    void wait_for_input(int timeout_ms);
    void handle_signal(int sig);
    // Moves the cursor below what the program shows, for the shell.
    std::string below_the_screen() const;
    void suspend_terminal();
    void resume_terminal();

    Options options_;
    SignalWatch signals_;
    RawMode raw_;
    Cp437Glyphs glyphs_;
    Renderer renderer_;
    KeyDecoder decoder_;
    std::string pending_setup_;
    int bells_ = 0;
    bool finished_ = false;
};

}  // namespace configqx
