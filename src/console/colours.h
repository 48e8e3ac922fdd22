#pragma once

// The sixteen text colours by their numbers on the PC text screen, which
// TextConsole::set_foreground takes. A screen names the role of each colour
// it uses beside its own code.
namespace configqx::colour {

inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3;
inline constexpr int kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7;
inline constexpr int kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11;
inline constexpr int kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

// The colour of a new screen; the program's last words are written in it.
inline constexpr int kNormal = kLightGrey;

}  // namespace configqx::colour
