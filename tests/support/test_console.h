#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/model_console.h"

namespace configqx {

// Thrown when a scripted run asks for a key after the script ran out, so
// that a test never hangs on a program that did not end.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

struct Tone {
    int frequency_hz;
    double duration_ticks;
};

// A console on the in-memory screen model, fed from a list of keys. Each
// key is a key text as poll_key returns it ("a", "\r", or "\0" + scan code),
// or a paste mark of console/keys.h.
class TestConsole : public ModelConsole {
  public:
    TestConsole() = default;
    explicit TestConsole(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}

    void add_keys(const std::vector<std::string>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    // Called at every key read, before the key is taken.
    void on_key_read(std::function<void()> observer) { observer_ = std::move(observer); }

    // The screen as the program left it.
    const ScreenModel& screen() const { return model_; }
    void play_tone(int frequency_hz, double duration_ticks) override {
        tones_.push_back({frequency_hz, duration_ticks});
    }
    void start_up(int mode) override { start_up_requests_.push_back(mode); }
    void after_tone(int, int) override { ++after_tone_requests_; }
    void before_error() override { ++before_error_requests_; }

    const std::vector<Tone>& tones() const { return tones_; }
    const std::vector<int>& start_up_requests() const { return start_up_requests_; }
    int after_tone_requests() const { return after_tone_requests_; }
    int before_error_requests() const { return before_error_requests_; }
    std::size_t keys_read() const { return keys_read_; }

  protected:
    // The next key of the script, whatever the wait; an empty key text
    // stands for a wait in which no key came.
    std::optional<std::string> read_key(Cursor cursor, int timeout_ms) override;

    std::deque<std::string> keys_;
    std::function<void()> observer_;
    std::vector<Tone> tones_;
    std::vector<int> start_up_requests_;
    int after_tone_requests_ = 0;
    int before_error_requests_ = 0;
    std::size_t keys_read_ = 0;
};

}  // namespace configqx
