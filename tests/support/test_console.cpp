/*
 * Feeds the program its scripted keys, calling the observer even at the wait where the script
 * ends.
 */
#include "support/test_console.h"

namespace configqx {

std::optional<std::string> TestConsole::read_key(Cursor, int) {
    if (observer_) observer_();
    if (keys_.empty()) throw ScriptExhausted();
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    ++keys_read_;
    if (key.empty()) return std::nullopt;
    return key;
}

}  // namespace configqx
