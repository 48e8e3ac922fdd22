#include <string>

#include "platform.h"
#include "windows/windows_errors.h"

namespace configqx {

namespace {

// `text` with the line ends of Windows: every line feed that has no
// carriage return before it gets one, so that a file or pipe the output
// goes to holds CR LF lines, as Windows tools write and read them.
std::string with_windows_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

bool write_standard(StandardStream stream, std::string_view lf_text) {
    HANDLE handle =
        GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    const std::string converted = with_windows_line_ends(lf_text);
    std::string_view text = converted;
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

std::string last_write_failure() {
    return windows_words(GetLastError());
}

}  // namespace configqx
