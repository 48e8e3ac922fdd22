#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/model_console.h"
#include "dos/dos_machine.h"

namespace configqx::dos {

// How the console uses the video mode it finds at start-up.
struct VideoChoice {
    bool set_colour_mode;   // set mode 3 (80x25 colour text) first
    std::uint16_t segment;  // of the text buffer
};

inline constexpr std::uint8_t kColourText = 3, kColourBurstOff = 2, kMonochrome = 7;
inline constexpr std::uint16_t kColourBuffer = 0xB800, kMonochromeBuffer = 0xB000;

// From INT 10h AH=0Fh (mode, columns, page) and the rows the BIOS keeps
// at 40h:84h (one less than the rows; 0 where the BIOS keeps none, as on
// CGA and MDA): 80x25 colour text is used as it is, mode 7 on its own
// buffer, everything else (40 columns, graphics, more rows, another page)
// is set to mode 3 first.
VideoChoice choose_video(std::uint8_t mode, std::uint8_t columns, std::uint8_t page,
                         std::uint8_t rows_minus_one);

// The screen as the user had it when the program started: given back at
// the end, so that the prompt returns in the user's mode and colours.
struct UserScreen {
    std::uint8_t mode = kColourText;  // INT 10h AH=0Fh, without the no-clear bit
    std::uint8_t columns = ScreenModel::kColumns;
    std::uint8_t page = 0;
    int rows = ScreenModel::kRows;  // from 40h:84h; 25 where the BIOS keeps none
    std::uint8_t attribute = 0x07;  // of the cell under the cursor, in a text mode
    bool text = true;               // a text mode, not graphics
};

// The attribute the prompt comes back in: the one found under the cursor,
// unless its text would be invisible there (foreground as background), or
// the screen was in graphics: then the normal light grey on black.
std::uint8_t prompt_attribute(std::uint8_t found, bool text_mode);

// The key that INT 16h gave in AX: a key with a character is that
// character; one without (AL 0, or E0h for the grey keys of an enhanced
// keyboard) is character 0 followed by its scan code.
std::string key_text(std::uint16_t ax);

// The console on the PC's text screen: the screen model painted into the
// text buffer cell by cell where it changed, the cursor by INT 10h, keys by
// INT 16h in the order they were typed (type-ahead included, never
// flushed), tones on the speaker.
class DosConsole : public ModelConsole {
  public:
    explicit DosConsole(Machine& machine);
    ~DosConsole() override { finish(); }
    DosConsole(const DosConsole&) = delete;
    DosConsole& operator=(const DosConsole&) = delete;

    void play_tone(int frequency_hz, double duration_ticks) override;
    void start_up(int mode) override;
    void clear_screen() override;
    void before_error() override { error_shown_ = true; }

    // Gives the screen back and leaves the speaker off. After Quit and a
    // save, the user's video mode (rows, font and page) comes back, and what
    // the program wrote last is written into it; after DISK ERROR the 80x25
    // screen stays, so that the message and its cause can be read. Either
    // way the cells below and beside the text take the user's attribute,
    // the cursor goes to the line after the last text, in its shape as
    // found. Runs once; the destructor calls it too.
    void finish();

  private:
    // `end`: the cells beyond the text take the user's attribute.
    void paint(Cursor cursor, bool end = false);
    void give_back_mode();
    void write_in_user_mode();
    // A tone lasts longer than the keyboard's repeat: the repeats of the
    // refused key that came in meanwhile are that one refusal.
    void drop_repeats_of_last_key();
    void place_cursor(int row, int col);
    void set_cursor_shape(std::uint16_t shape);
    std::optional<std::string> read_key(Cursor cursor, int timeout_ms) override;

    Machine& machine_;
    std::uint16_t segment_ = kColourBuffer;
    bool enhanced_keyboard_ = false;
    UserScreen user_;
    bool mode_changed_ = false;   // start_up set mode 3
    bool cleared_ = false;        // the screen was cleared since start-up
    bool error_shown_ = false;    // DISK ERROR is on the screen
    std::uint16_t last_key_ = 0;  // the word INT 16h gave for the last key read
    std::uint16_t cursor_shape_ = 0x0607;
    std::optional<Cursor> cursor_shown_;
    std::array<std::uint16_t, ScreenModel::kRows * ScreenModel::kColumns> shown_{};
    bool known_ = false;
    bool finished_ = false;
};

}  // namespace configqx::dos
