#include "screens/help_screen.h"

#include <string>

#include "console/colours.h"
#include "console/keys.h"
#include "screens/help_pages.h"
#include "screens/main_screen.h"

namespace configqx {
namespace {
constexpr int kTitleColour = colour::kYellow;
constexpr int kTextColour = colour::kGreen;
}  // namespace

void draw_help_page(TextConsole& console, int page) {
    const HelpPage& p = kHelpPages.at(static_cast<std::size_t>(page - 1));
    console.set_foreground(kTitleColour);
    console.move_cursor(4, 4);
    console.put_line(p.title);
    console.set_foreground(kTextColour);
    for (int row = 5; row <= 22; ++row) {
        const char* text = p.body[static_cast<std::size_t>(row - 5)];
        if (text == kBlankRow) {
            console.move_cursor(row, 2);
            console.put_line(std::string(78, ' '));
        } else {
            console.move_cursor(row, 4);
            console.put_line(text);
        }
    }
    console.set_foreground(kTitleColour);
    console.move_cursor(23, 4);
    console.put_line(p.prompt);
}

void show_help(TextConsole& console) {
    int page = 1;
    draw_help_page(console, page);
    for (;;) {
        const char key = console.wait_key();
        if (key == keyboard::kEsc) return;
        if (is_menu_key(key, menu_key::kHelp)) {
            page = page % 3 + 1;
            draw_help_page(console, page);
        }
    }
}

}  // namespace configqx
