#include "windows/console_keys.h"

#include "console/cp437.h"
#include "console/keys.h"

namespace configqx {
namespace {

// The virtual key codes and control key bits of the Windows console.
constexpr std::uint16_t kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr std::uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14;
constexpr std::uint16_t kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr std::uint16_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr std::uint16_t kVkInsert = 0x2D, kVkDelete = 0x2E, kVkLeftWin = 0x5B, kVkApps = 0x5D;
constexpr std::uint16_t kVkF1 = 0x70, kVkF10 = 0x79, kVkF11 = 0x7A, kVkF12 = 0x7B;
constexpr std::uint16_t kVkNumLock = 0x90, kVkScroll = 0x91;
constexpr std::uint32_t kRightAlt = 0x01, kLeftAlt = 0x02, kRightCtrl = 0x04, kLeftCtrl = 0x08;

bool is_modifier(std::uint16_t vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital ||
           vk == kVkNumLock || vk == kVkScroll || vk == kVkLeftWin || vk == kVkLeftWin + 1 ||
           vk == kVkApps;
}

// The scan code the PC keyboard gives for a key without a character. The
// console's own scan code is not trusted for these: consoles that take
// their keys from a terminal make it up.
std::optional<char> scan_code_of(std::uint16_t vk) {
    switch (vk) {
        case kVkUp: return scan::kUp;
        case kVkDown: return scan::kDown;
        case kVkLeft: return scan::kLeft;
        case kVkRight: return scan::kRight;
        case kVkHome: return scan::kHome;
        case kVkEnd: return scan::kEnd;
        case kVkPrior: return scan::kPageUp;
        case kVkNext: return scan::kPageDown;
        case kVkInsert: return scan::kInsert;
        case kVkDelete: return scan::kDelete;
        case kVkF11: return scan::kF11;
        case kVkF12: return scan::kF12;
        default: break;
    }
    static constexpr char kFunctionKeys[] = {scan::kF1, scan::kF2, scan::kF3, scan::kF4,
                                             scan::kF5, scan::kF6, scan::kF7, scan::kF8,
                                             scan::kF9, scan::kF10};
    if (vk >= kVkF1 && vk <= kVkF10) return kFunctionKeys[vk - kVkF1];
    return std::nullopt;
}

// The character of the keys that have one even where a console leaves it
// out.
char16_t plain_character(std::uint16_t vk) {
    switch (vk) {
        case kVkBack: return keyboard::kBackspace;
        case kVkReturn: return keyboard::kEnter;
        case kVkEscape: return keyboard::kEsc;
        default: return 0;
    }
}

}  // namespace

std::optional<std::string> console_key_text(const ConsoleKeyEvent& event) {
    if (!event.key_down || is_modifier(event.virtual_key)) return std::nullopt;
    if (event.character >= 0xDC00 && event.character <= 0xDFFF) return std::nullopt;

    const bool alt = (event.control_keys & (kLeftAlt | kRightAlt)) != 0;
    const bool ctrl = (event.control_keys & (kLeftCtrl | kRightCtrl)) != 0;
    char16_t character =
        event.character != 0 ? event.character : plain_character(event.virtual_key);
    // Alt with a key gives no character, as on the PC keyboard; AltGr
    // (reported as Ctrl with Alt) types the character it shows.
    if (alt && !ctrl) character = 0;

    if (character == 0) {
        auto scan = scan_code_of(event.virtual_key);
        if (!scan && event.scan_code != 0) scan = static_cast<char>(event.scan_code);
        std::string key(1, '\0');
        if (scan) key += *scan;
        return key;
    }
    if (character >= 0xD800 && character <= 0xDBFF) return std::string(1, keyboard::kUnmappable);
    const int ch = cp437_from_unicode(character);
    return std::string(1, ch < 0 ? keyboard::kUnmappable : static_cast<char>(ch));
}

}  // namespace configqx
