#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace configqx {

// A key event as the Windows console reports it (KEY_EVENT_RECORD), in
// plain types so that the translation is tested without a console.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    char16_t character = 0;
    std::uint32_t control_keys = 0;  // the dwControlKeyState bits
};

// The key text of one key press: one code page 437 character, or character
// 0 followed by the PC scan code for a key without a character (cursor and
// function keys, Alt with a key). Nothing for a release, a modifier alone
// or the second half of a surrogate pair.
std::optional<std::string> console_key_text(const ConsoleKeyEvent& event);

}  // namespace configqx
