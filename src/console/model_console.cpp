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
        if (key == keyboard::kPasteStart || key == keyboard::kPasteEnd) {
            in_paste_ = key == keyboard::kPasteStart;
            continue;
        }
        // A pasted control character is no Enter, Esc or Backspace but a
        // key without a character: a paste never ends the field.
        const auto c = key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0x20;
        if (in_paste_ && (c < 0x20 || c == 0x7F)) return std::string(1, '\0');
        return key;
    }
}

}  // namespace configqx
