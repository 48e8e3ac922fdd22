#include "screens/name_entry.h"

#include "console/colours.h"
#include "screens/edit_field.h"
#include "screens/main_screen.h"

namespace configqx {

void enter_name(TextConsole& console, LaunchConfig& config, const std::string& fill_glyph,
                const std::string& erase_sequence) {
    constexpr int kFieldColour = colour::kBrown;

    console.move_cursor(kNameRow, kValueColumn);
    console.set_foreground(kFieldColour);
    std::string result;
    edit_field(console, result, kMaxKeyNameLength, fill_glyph, erase_sequence);
    if (result != "Q") config.key_name = result;

    console.move_cursor(kNameRow, kValueColumn);
    console.put_line(std::string(kMaxKeyNameLength, ' '));
    console.move_cursor(kNameRow, kValueColumn);
    console.put_line(config.key_name);
}

}  // namespace configqx
