#pragma once

#include <optional>
#include <string>

#include "console/screen_model.h"
#include "console/text_console.h"

namespace configqx {

// What every console shares, on the in-memory screen model: the write rules,
// the key wait, the poll and the paste rule, the same in tests and on every
// system. A system's console adds read_key, the tone and start_up.
class ModelConsole : public TextConsole {
  public:
    void move_cursor(int row, int col) override { model_.move_cursor(row, col); }
    void set_foreground(int colour) override { model_.set_foreground(colour); }
    void put_text(std::string_view text) override { model_.put_text(text); }
    void put_line(std::string_view text) override { model_.put_line(text); }
    void clear_screen() override { model_.clear_screen(); }
    int cursor_row() const override { return model_.cursor_row(); }
    int cursor_column() const override { return model_.cursor_column(); }

    // A paste is never a command: while a key is awaited it is one key
    // without a character, its keys read and dropped up to its end.
    char wait_key() final;
    // In the name field a paste is typed: its characters come one by one,
    // its marks not at all.
    std::string poll_key() final;
    // The requests after a tone and before DISK ERROR: no console has a use
    // for them yet, and the program relies on no result of either.
    void after_tone(int, int) override {}
    void before_error() override {}

  protected:
    enum class Cursor { kHidden, kShown };
    // How long poll_key waits before it reports that no key came: short, yet
    // the editor's loop around it does not spin.
    static constexpr int kPollWaitMs = 50;
    static constexpr int kWaitForEver = -1;

    // Paints the changes, the cursor at the model's, shown or hidden, then
    // waits up to `timeout_ms` for a key text or a paste mark; nothing when
    // the time ran out.
    virtual std::optional<std::string> read_key(Cursor cursor, int timeout_ms) = 0;

    ScreenModel model_;

  private:
    bool in_paste_ = false;  // between the paste marks, for poll_key
};

}  // namespace configqx
