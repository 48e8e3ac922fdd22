#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console_picture.h"
#include "console/model_console.h"
#include "console/text_console.h"
#include "windows/control_events.h"

namespace configqx {

// The console of a Windows console window (or Windows Terminal): the
// screen model painted with WriteConsoleOutputW over the rectangle that
// changed, at the top left of the visible window, keys read with
// ReadConsoleInputW (a paste told from typing as the burst of keys it comes
// as), tones played with Beep. No second screen buffer: what
// the program showed stays in the window after the end.
class WindowsConsole : public ModelConsole {
  public:
    WindowsConsole(HANDLE input, HANDLE output);
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    void play_tone(int frequency_hz, double duration_ticks) override;
    void start_up(int mode) override;

    // Paints the last changes, puts the cursor below what the program left
    // and gives back the console's modes, cursor and colours as they were.
    // Runs once; the destructor calls it too.
    void finish();
    // The signal number of a control event that came while no key was
    // awaited (during a save), or nothing.
    std::optional<int> ending_signal() const { return control_.take(); }

  private:
    std::optional<std::string> read_key(Cursor cursor, int timeout_ms) override;
    void paint(bool cursor_visible);
    void clear_window();
    void place_cursor(int row, int col);
    void show_cursor(bool visible);
    // Waits at most `timeout_ms` for input; true when some came. Ends the
    // wait with Interrupted on a control event.
    bool wait_for_input(DWORD timeout_ms);
    // Reads what the console holds as keys, a paste between the paste marks.
    void read_input();
    // Reads every event waiting now, its keys onto `keys`; gives how many
    // key presses with a character were among them.
    int read_waiting(std::vector<std::string>& keys);
    void restore();
    // Beep holds the program for the tone, longer than the keyboard's
    // repeat: the repeats of the refused key that came in meanwhile are that
    // one refusal, so a held key stops sounding when it is let go.
    void drop_repeats_of_last_key();
    // The cells beyond the text in the console's own attributes, so that
    // the prompt and the cursor come back in them.
    void give_back_attributes();

    HANDLE input_;
    HANDLE output_;
    DWORD input_mode_ = 0;
    DWORD output_mode_ = 0;
    bool modes_saved_ = false;
    CONSOLE_CURSOR_INFO cursor_info_{};
    WORD attributes_ = 7;
    COORD origin_{0, 0};
    ControlEvents control_;
    ConsolePicture picture_;
    std::deque<std::string> keys_;
    std::string last_key_;  // the last key read_key gave
    bool clear_pending_ = false;
    std::optional<bool> cursor_shown_;
    struct Tone {
        int frequency_hz;
        double duration_ticks;
    };
    std::vector<Tone> tones_;
    bool finished_ = false;
};

}  // namespace configqx
