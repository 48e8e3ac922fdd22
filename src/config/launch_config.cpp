/*
 * Moves the option codes on menu key presses, turns them into menu texts and checks codes and key
 * names. A code is either empty, the default, or one switch character. The key handler, the
 * display texts and the validity check each spell out the accepted values, so a new value has to
 * be added to all three; otherwise it shows as the default or is rejected.
 */
#include "config/launch_config.h"

namespace configqx {
namespace {

constexpr std::size_t kDefaultWidth = 29;
constexpr std::size_t kSetWidth = 33;

std::string padded(std::string text, std::size_t width) {
    // resize cuts as well as pads: "OFF" gains 26 blanks at width 29, but a text longer than the
    // width would lose its end.
    text.resize(width, ' ');
    return text;
}

void flip(std::string& code, const char* letter) {
    // Any non-empty code is cleared, whatever it holds, so two presses restore an empty code.
    code = code.empty() ? letter : "";
}

}  // namespace

void LaunchConfig::apply_option_key(char key) {
    switch (key) {
        case '2':
            // Repeated presses run "" to "2" to "a" to "b" and back to ""; an unexpected value
            // also falls through to "".
            if (file_store.empty()) {
                file_store = "2";
            } else if (file_store == "2") {
                file_store = "a";
            } else if (file_store == "a") {
                file_store = "b";
            } else {
                file_store = "";
            }
            break;
        case '3':
        case '4':  // one code moves CADD batch files and DXF files together
            flip(cad_store, "1");
            break;
        case '5': flip(graphics_printer, "9"); break;
        case '6': flip(screen_mode, "e"); break;
        case '7': flip(description_toggle, "d"); break;
        case '8': flip(printer_toggle, "p"); break;
        case '9': flip(zenith_toggle, "z"); break;
        default: break;
    }
}

std::array<std::string, 8> LaunchConfig::display_texts() const {
    // The index is the menu key less 2: key '5' changes the text in t[3].
    std::array<std::string, 8> t;
    t[0] = padded("Current Subdirectory", kDefaultWidth);
    t[3] = padded("24 pin Epson", kDefaultWidth);
    t[4] = padded("CGA", kDefaultWidth);
    t[5] = t[6] = t[7] = padded("OFF", kDefaultWidth);

    // These tests must come before the copy into t[1] and t[2], which pass the chosen location on.
    // With file_store "a" and cad_store empty, all three read "A:".
    if (file_store == "2") t[0] = padded("C:\\QX-TERR\\FILES\\", kSetWidth);
    if (file_store == "a") t[0] = padded("A:", kSetWidth);
    if (file_store == "b") t[0] = padded("B:", kSetWidth);
    // The CADD and DXF lines name the data-file location unless moved.
    t[1] = t[2] = t[0];
    if (cad_store == "1") {
        t[1] = padded("C:\\LEVEL3\\", kSetWidth);
        t[2] = padded("C:\\ACAD\\", kSetWidth);
    }
    if (graphics_printer == "9") t[3] = padded("9 pin Epson", kSetWidth);
    if (screen_mode == "e") t[4] = padded("EGA", kSetWidth);
    if (description_toggle == "d") t[5] = padded("ON", kSetWidth);
    if (printer_toggle == "p") t[6] = padded("ON", kSetWidth);
    if (zenith_toggle == "z") t[7] = padded("ON", kSetWidth);
    return t;
}

bool codes_are_valid(const LaunchConfig& c) {
    auto either = [](const std::string& code, const char* value) {
        return code.empty() || code == value;
    };
    return (c.file_store.empty() || c.file_store == "2" || c.file_store == "a" ||
            c.file_store == "b") &&
           either(c.cad_store, "1") && either(c.graphics_printer, "9") &&
           either(c.screen_mode, "e") && either(c.description_toggle, "d") &&
           either(c.printer_toggle, "p") && either(c.zenith_toggle, "z");
}

bool is_valid_key_name(const std::string& name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name) {
        // Lower case is refused rather than converted, so "QX-1" passes and "qx-1" does not.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace configqx
