#include "screens/name_entry.h"

#include "screens/edit_field.h"

namespace configqx {

void enter_name(TextConsole& console, LaunchConfig& config, const std::string& fill_glyph,
                const std::string& erase_sequence) {
    constexpr int kRow = 5;
    constexpr int kColumn = 47;
    constexpr int kFieldColour = 6;

    console.move_cursor(kRow, kColumn);
    console.set_foreground(kFieldColour);
    std::string result;
    edit_field(console, result, 8, fill_glyph, erase_sequence);
    if (result != "Q") config.key_name = result;

    console.move_cursor(kRow, kColumn);
    console.put_line(std::string(8, ' '));
    console.move_cursor(kRow, kColumn);
    console.put_line(config.key_name);
}

}  // namespace configqx
