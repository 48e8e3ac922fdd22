/*
 * Draws the main screen in layers: the frame and title, then the menu rows 4 to 23, then the
 * current values beside the labels. The menu rows blank the value column too, so draw_values() has
 * to follow draw_menu(); after an option key the control loop calls draw_values() alone. Labels
 * are looked up in kOptions by key while values are placed by index, so the two match only while
 * the option lines have consecutive keys from '2' in the order of display_texts().
 */
#include "screens/main_screen.h"

#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/keys.h"
#include "options/option_table.h"
#include "version.h"

namespace configqx {
namespace {

constexpr int kFrameColour = colour::kBrown;
constexpr int kTitleColour = colour::kLightGreen;
constexpr int kMenuColour = colour::kCyan;
constexpr int kValueColour = colour::kLightCyan;
constexpr int kPromptColour = colour::kLightGreen;

std::string chars(int count, unsigned char c) {
    return std::string(count, static_cast<char>(c));
}

std::string blanks(int count) {
    return std::string(count, ' ');
}

constexpr std::string_view kNameLabel = "Keys to start QX-TERRAnov:";
// Margin and key take 18 characters and the label 26, so labels end at column 45, clear of the
// values at column 47.
static_assert(kNameLabel.size() == kLabelWidth);

// "<1>  Keys to start QX-TERRAnov:" and the like, 44 wide with the margin.
std::string menu_label(char menu_key, std::string_view label) {
    // With a 26-character label the 30 blanks bring the row to 74 characters, ending at column 75,
    // which wipes old values and help text up to there. blanks(13) stands first so that + joins
    // strings; "<" + menu_key alone would be pointer arithmetic.
    return blanks(13) + "<" + menu_key + ">  " + std::string(label) + blanks(30);
}

// The label of the menu line of each key, from the name line's on.
std::string label_of_line(char menu_key) {
    if (menu_key == menu_key::kName) return menu_label(menu_key, kNameLabel);
    for (const Option& option : kOptions) {
        for (const OptionLine& line : option.lines) {
            if (line.menu_key == menu_key) return menu_label(menu_key, line.label);
        }
    }
    // A key without a line in the table gives a blank row, not an error.
    return blanks(kFrameInside);
}

// A command's menu row, blanked across the frame as every menu row is: the
// help pages write up to column 73 and must not show through.
std::string command_row(char menu_key, std::string_view text) {
    std::string row = blanks(13) + "<" + menu_key + ">  " + std::string(text);
    // The save row has 18 + 33 = 51 characters and gains 27 blanks. A text too long would be cut
    // at 78, short of the frame's right edge.
    row.resize(kFrameInside, ' ');
    return row;
}

}  // namespace

void draw_frame(TextConsole& c) {
    c.set_foreground(kFrameColour);
    c.move_cursor(1, 1);
    c.put_line(chars(1, glyph::kDoubleTopLeft) + chars(kFrameInside, glyph::kDoubleHorizontal) +
               chars(1, glyph::kDoubleTopRight));
    c.move_cursor(2, 1);
    c.put_line(chars(1, glyph::kDoubleVertical));
    c.move_cursor(2, 80);
    c.put_line(chars(1, glyph::kDoubleVertical));
    c.move_cursor(3, 1);
    c.put_line(chars(1, glyph::kTeeLeft) + chars(kFrameInside, glyph::kSingleHorizontal) +
               chars(1, glyph::kTeeRight));
    for (int row = 4; row <= 23; ++row) {
        c.move_cursor(row, 1);
        c.put_line(chars(1, glyph::kDoubleVertical));
        c.move_cursor(row, 80);
        c.put_text(chars(1, glyph::kDoubleVertical));
    }
    // The bottom row ends without a line end: the screen never scrolls.
    c.move_cursor(24, 1);
    c.put_text(chars(1, glyph::kDoubleBottomLeft) + chars(kFrameInside, glyph::kDoubleHorizontal) +
               chars(1, glyph::kDoubleBottomRight));
}

void draw_title(TextConsole& c) {
    c.set_foreground(kTitleColour);
    // The fixed part takes 31 characters, so the version starts at column 54 and has 26 columns
    // before the frame's edge.
    c.move_cursor(2, 23);
    c.put_line(std::string("Configure QX-TERRAnov, Version ") + kVersion);
}

// The commands' rows, below the option lines with a blank row between.
constexpr int kSaveRow = 15;
// Allows at most 8 option lines: 5 + 8 = 13 is below 14, so row 14 stays blank. It also keeps the
// keys that draw_menu() computes from going past '9'.
static_assert(kNameRow + static_cast<int>(kOptionLineCount) < kSaveRow - 1,
              "the option lines end above the commands' rows");

void draw_menu(TextConsole& c) {
    c.set_foreground(kMenuColour);
    for (int row = 4; row <= 23; ++row) {
        c.move_cursor(row, 2);
        if (row >= kNameRow && row <= kNameRow + static_cast<int>(kOptionLineCount)) {
            // The row gives the key: row 5 is '1', the name line, and row 6 is '2', the first
            // option line.
            c.put_line(label_of_line(static_cast<char>(menu_key::kName + row - kNameRow)));
        } else if (row == kSaveRow) {
            c.put_line(command_row(menu_key::kSave, "Save above configuration and quit"));
        } else if (row == kSaveRow + 1) {
            c.put_line(command_row(menu_key::kQuit, "Quit without changing configuration"));
        } else if (row == kSaveRow + 3) {
            c.put_line(command_row(menu_key::kHelp, "Help"));
        } else {
            c.put_line(blanks(kFrameInside));
        }
    }
}

// Writes over the old values without blanking them first, so a new text covers the old one only as
// far as its own width.
void draw_values(TextConsole& c, const LaunchConfig& config) {
    const auto texts = config.display_texts();
    c.set_foreground(kValueColour);
    c.move_cursor(kNameRow, kValueColumn);
    c.put_line(config.key_name);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        c.move_cursor(kNameRow + 1 + static_cast<int>(i), kValueColumn);
        c.put_line(texts[i]);
    }
    c.set_foreground(kPromptColour);
    c.move_cursor(22, 15);
    c.put_line("SELECT ONE");
}

}  // namespace configqx
