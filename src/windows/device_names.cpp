/*
 * Decides whether a path's last part names a Windows device. device_of_name cuts the name down to
 * its base in steps, then compares that with the plain devices and with the numbered ones. The
 * views point into the caller's text; only the result is a copy.
 */
#include "windows/device_names.h"

namespace configqx {
namespace {

constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
// Followed by a digit 0 to 9, or by a superscript 1 to 3 (UTF-8).
constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};
constexpr std::string_view kSuperscripts[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

std::string_view without_tail(std::string_view text, std::string_view strip) {
    const std::size_t end = text.find_last_not_of(strip);
    // Text made up of stripped characters alone becomes empty, which matches no device.
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool same_letters(std::string_view text, std::string_view capitals) {
    if (text.size() != capitals.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != capitals[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> device_of_name(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    name = without_tail(name, ". ");
    // Cut at the first dot, not the last: "NUL.txt.bak" gives "NUL".
    std::string_view base = name.substr(0, name.find('.'));
    // Blanks can stand on both sides of the colon: "CON : " becomes "CON :", "CON " and then
    // "CON".
    base = without_tail(without_tail(without_tail(base, " "), ":"), " ");
    for (std::string_view device : kDevices) {
        if (same_letters(base, device)) return std::string(device);
    }
    for (std::string_view device : kNumberedDevices) {
        if (base.size() < device.size() || !same_letters(base.substr(0, device.size()), device)) {
            continue;
        }
        const std::string_view number = base.substr(device.size());
        // Exactly one digit: "com1" gives "COM1", while "COM10" and a bare "COM" are files.
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') {
            return std::string(device) + std::string(number);
        }
        for (std::string_view superscript : kSuperscripts) {
            if (number == superscript) return std::string(device) + std::string(number);
        }
    }
    return std::nullopt;
}

}  // namespace configqx
