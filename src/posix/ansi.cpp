#include "posix/ansi.h"

namespace configqx::ansi {
namespace {

// Out of line and without std::to_string: the renderer builds these in
// many places, and each inlined number conversion makes the program larger.
void append_number(std::string& out, int n) {
    char digits[12];
    int length = 0;
    unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (n < 0) out += '-';
    while (length > 0) out += digits[--length];
}

}  // namespace

std::string csi(int n, char final_byte) {
    std::string out(kCsi);
    if (n != 1) append_number(out, n);
    out += final_byte;
    return out;
}

std::string cup(int row, int col) {
    std::string out(kCsi);
    if (row != 1 || col != 1) append_number(out, row);
    if (col != 1) {
        out += ';';
        append_number(out, col);
    }
    out += 'H';
    return out;
}

std::string sgr(int parameter) {
    std::string out(kCsi);
    append_number(out, parameter);
    out += kGraphicRendition;
    return out;
}

}  // namespace configqx::ansi
