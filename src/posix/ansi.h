#pragma once

#include <string>
#include <string_view>

// Every escape sequence the program sends to its terminal, and those of the
// terminal's that it looks for by their bytes, by name. A new terminal
// sequence goes here, beside its kin.
namespace configqx::ansi {

// Control Sequence Introducer: ESC [.
inline constexpr std::string_view kCsi = "\x1b[";

// Cursor visibility (DECTCEM).
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// Auto-wrap (DECAWM): off, so that writing the bottom-right cell never
// scrolls the screen.
inline constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutoWrapOn = "\x1b[?7h";

// Bracketed paste: the terminal marks pasted text, so that a paste is
// never taken for typed keys.
inline constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";
// What the terminal then sends around a paste: CSI 200 ~ before it (found
// by its parameters, as the decoder reads every CSI sequence) and the
// bytes of CSI 201 ~ after it (looked for inside the paste).
inline constexpr std::string_view kPasteStartParams = "200";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";

// Cancel (CAN): ends a sequence the terminal has begun to read, so that
// what follows is read afresh, after output was cut off anywhere.
inline constexpr std::string_view kCancel = "\x18";

// Select Graphic Rendition: back to the terminal's own colours.
inline constexpr std::string_view kResetColours = "\x1b[0m";
// The program's own background, black, on the terminal's reset colours.
inline constexpr std::string_view kBlackBackground = "\x1b[0;40m";

// Erase in Display, whole screen, in the current background.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// Erase in Display, from the cursor to the end of the screen, in the
// current background.
inline constexpr std::string_view kEraseBelow = "\x1b[J";
// Erase in Line, from the cursor to the end of the line.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";

// Final bytes of the parametrised sequences that csi() builds.
inline constexpr char kCursorUp = 'A';          // CUU
inline constexpr char kCursorDown = 'B';        // CUD
inline constexpr char kCursorForward = 'C';     // CUF
inline constexpr char kCursorBack = 'D';        // CUB
inline constexpr char kCursorToColumn = 'G';    // CHA
inline constexpr char kEraseCharacters = 'X';   // ECH
inline constexpr char kGraphicRendition = 'm';  // SGR

// CSI `n` `final_byte`; a count of 1 is the default and left out, so
// csi(1, kCursorUp) is ESC [ A.
std::string csi(int n, char final_byte);

// Cursor Position (CUP) at a 1-based `row` and `col`, each left out where
// it is the default 1: ESC [ H is the top-left corner.
std::string cup(int row, int col);

// SGR with one parameter, always written (ESC [ m would be a reset).
std::string sgr(int parameter);

}  // namespace configqx::ansi
