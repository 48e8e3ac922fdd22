#pragma once

#include <cstdint>
#include <string_view>

// The names of the keyboard keys the program reads and of the glyphs it
// writes, in code page 437. A new keyboard key or glyph goes here, beside
// its kin. (Menu keys, which name commands, stand with their commands.)
namespace configqx {

// Keyboard keys with a character that the program compares with.
namespace keyboard {
inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
// What a typed character that code page 437 does not hold becomes.
inline constexpr char kUnmappable = static_cast<char>(0xFF);
// Where a console can tell a paste from typing, it reports the paste's keys
// between these two key texts (character 0 and a code no key has).
inline constexpr std::string_view kPasteStart{"\0\xC8", 2};
inline constexpr std::string_view kPasteEnd{"\0\xC9", 2};
}  // namespace keyboard

// Scan codes of the keys that have no character, as the PC keyboard
// gives them. Such a key reaches the program as character 0 followed by
// its scan code.
namespace scan {
inline constexpr char kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr char kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
inline constexpr char kInsert = 82, kDelete = 83;
inline constexpr char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
inline constexpr char kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr char kF11 = static_cast<char>(133), kF12 = static_cast<char>(134);
}  // namespace scan

// Characters the program writes that are no letters.
namespace glyph {
// Written, it moves the cursor one column left and shows nothing.
inline constexpr std::uint8_t kCursorLeft = 29;
inline constexpr std::uint8_t kFullBlock = 219;
// The frame: double lines, and the single line under the title.
inline constexpr std::uint8_t kDoubleTopLeft = 201, kDoubleTopRight = 187;
inline constexpr std::uint8_t kDoubleBottomLeft = 200, kDoubleBottomRight = 188;
inline constexpr std::uint8_t kDoubleHorizontal = 205, kDoubleVertical = 186;
inline constexpr std::uint8_t kSingleHorizontal = 196;
inline constexpr std::uint8_t kTeeLeft = 199, kTeeRight = 182;  // double vertical, single branch
}  // namespace glyph

}  // namespace configqx
