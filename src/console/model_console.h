#pragma once

#include "console/screen_model.h"
#include "console/text_console.h"

namespace configqx {

// The screen half of a console, on the in-memory screen model. The test
// console and the console of each system build on it, so the program sees
// the same write rules in tests, on a terminal and in a Windows console.
class ModelConsole : public TextConsole {
  public:
    void move_cursor(int row, int col) override { model_.move_cursor(row, col); }
    void set_foreground(int colour) override { model_.set_foreground(colour); }
    void put_text(std::string_view text) override { model_.put_text(text); }
    void put_line(std::string_view text) override { model_.put_line(text); }
    void clear_screen() override { model_.clear_screen(); }
    int cursor_row() const override { return model_.cursor_row(); }
    int cursor_column() const override { return model_.cursor_column(); }

    const ScreenModel& screen() const { return model_; }

  protected:
    // How a back end reads a key: waiting for one (wait_key, cursor hidden)
    // or briefly (poll_key, cursor shown where typing goes).
    enum class Wait { kForKey, kBriefly };
    enum class Cursor { kHidden, kShown };
    // How long poll_key waits before it reports that no key came: short, yet
    // the editor's loop around it does not spin.
    static constexpr int kPollWaitMs = 50;

    ScreenModel model_;
};

}  // namespace configqx
