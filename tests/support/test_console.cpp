#include "support/test_console.h"

namespace configqx {

std::string TestConsole::next_key() {
    if (observer_) observer_();
    if (keys_.empty()) throw ScriptExhausted();
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    ++keys_read_;
    return key;
}

char TestConsole::wait_key() {
    // Keys without a character reach wait_key as character 0 alone.
    std::string key = next_key();
    return key.empty() ? '\0' : key[0];
}

std::string TestConsole::poll_key() {
    return next_key();
}

}  // namespace configqx
