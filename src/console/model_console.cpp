#include "console/model_console.h"

#include "console/keys.h"

namespace configqx {

char ModelConsole::wait_key() {
    for (;;) {
        const std::string key = read_key(Cursor::kHidden, kWaitForEver).value_or("");
        if (key == keyboard::kPasteStart) {
            while (read_key(Cursor::kHidden, kWaitForEver) != keyboard::kPasteEnd) {
            }
            return '\0';  // one key without a character
        }
        if (!key.empty()) return key[0];
    }
}

std::string ModelConsole::poll_key() {
    for (;;) {
        std::string key = read_key(Cursor::kShown, kPollWaitMs).value_or("");
        if (key != keyboard::kPasteStart && key != keyboard::kPasteEnd) return key;
    }
}

}  // namespace configqx
