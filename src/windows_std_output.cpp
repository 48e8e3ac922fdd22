/*
 * Sends text to the process's standard output and error handles with WriteFile, going on until no
 * byte is left or a write fails. print_text turns a failed write into one line on standard error;
 * the system's error code is read first, because a later system call may replace it.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "std_output.h"

namespace configqx {
namespace {

bool write_handle(DWORD which, std::string_view text) {
    HANDLE handle = GetStdHandle(which);
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        // A write may take only part of the text: with 10 bytes and 4 written, the next turn sends
        // the last 6.
        text.remove_prefix(written);
    }
    return true;
}

// The system's own words for the last error, on one line.
std::string last_error_text() {
    const DWORD error = GetLastError();
    char buffer[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace

bool write_stdout(std::string_view text) {
    return write_handle(STD_OUTPUT_HANDLE, text);
}

void write_stderr_line(std::string_view line) {
    std::string out(line);
    out += '\n';
    write_handle(STD_ERROR_HANDLE, out);
}

bool print_text(std::string_view text) {
    if (write_stdout(text)) return true;
    write_stderr_line("configqx: write error: " + last_error_text());
    return false;
}

}  // namespace configqx
