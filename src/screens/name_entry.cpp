/*
 * Runs a one-line editor on the text console and puts what it accepts into the launch
 * configuration. enter_name places the cursor and sets the colour, then edit_field loops on
 * next_key, keeping result and the screen in step until Enter or Esc ends it. "Q" is the value
 * that marks a cancelled entry between the two. enter_name then redraws the row from the
 * configuration, so the screen shows the stored name either way.
 */
#include "screens/name_entry.h"

#include "console/colours.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "screens/main_screen.h"

namespace configqx {
namespace {

void sound_tone(TextConsole& console) {
    console.play_tone(1000, 1.0);
    console.after_tone(-1, -1);
}

std::string next_key(TextConsole& console) {
    std::string key;
    while (key.empty()) key = console.poll_key();
    return key;
}

// A key text lies in a range of one character each only when it is one
// character itself: keys without a character start with character 0 and
// so sort below every range.
bool lies_in(const std::string& key, char low, char high) {
    if (key.size() != 1) return false;
    // Compared unsigned, since a code page 437 character above 127 is negative where char is
    // signed.
    auto c = static_cast<unsigned char>(key[0]);
    return c >= static_cast<unsigned char>(low) && c <= static_cast<unsigned char>(high);
}

}  // namespace

void edit_field(TextConsole& console, std::string& result, std::int16_t max_length,
                const std::string& fill, const std::string& erase) {
    result.clear();
    const int column = console.cursor_column();
    const int row = console.cursor_row();
    // A field has at least one cell.
    const auto full_length = static_cast<std::size_t>(max_length < 1 ? 1 : max_length);
    // Draws the empty field, then goes back to its first cell for typing. An empty fill makes
    // at(0) throw.
    console.put_text(std::string(full_length, fill.at(0)));
    console.move_cursor(row, column);

    for (;;) {
        const std::string key = next_key(console);
        // Enter on an empty field falls through to the tone at the end, as Backspace does.
        if (key == std::string(1, keyboard::kEnter) && !result.empty()) {
            // Blanks cover the fill left over: 6 characters typed in a field of 10 give 4 blanks.
            console.put_line(std::string(full_length - result.size(), ' '));
            return;
        }
        if (key == std::string(1, keyboard::kEsc)) {
            result = "Q";
            return;
        }
        if (key == std::string(1, keyboard::kBackspace) && !result.empty()) {
            result.pop_back();
            console.put_text(erase);
        } else if (result.size() == full_length) {
            sound_tone(console);
        } else if (lies_in(key, 'A', 'Z')) {
            result += key;
            console.put_text(key);
        } else if (lies_in(key, 'a', 'z')) {
            const std::string capital(1, ascii_upper(key[0]));
            result += capital;
            console.put_text(capital);
        } else if (lies_in(key, '0', '9') || key == "-") {
            result += key;
            console.put_text(key);
        } else {
            sound_tone(console);
        }
    }
}

void enter_name(TextConsole& console, LaunchConfig& config, const std::string& fill_glyph,
                const std::string& erase_sequence) {
    constexpr int kFieldColour = colour::kBrown;

    console.move_cursor(kNameRow, kValueColumn);
    console.set_foreground(kFieldColour);
    std::string result;
    edit_field(console, result, kMaxKeyNameLength, fill_glyph, erase_sequence);
    if (result != "Q") config.key_name = result;

    // The blanks go first because the name may be shorter than the field, whose fill would
    // otherwise stay behind it.
    console.move_cursor(kNameRow, kValueColumn);
    console.put_line(std::string(kMaxKeyNameLength, ' '));
    console.move_cursor(kNameRow, kValueColumn);
    console.put_line(config.key_name);
}

}  // namespace configqx
