/*
 * Sends text to the two standard streams through write_standard, with print_text reporting a
 * failed output on standard error.
 */
#include "std_output.h"

#include <string>

#include "platform.h"

namespace configqx {

bool write_stdout(std::string_view text) {
    return write_standard(StandardStream::kOutput, text);
}

void write_stderr_line(std::string_view line) {
    std::string out(line);
    out += '\n';
    write_standard(StandardStream::kError, out);
}

bool print_text(std::string_view text) {
    if (write_stdout(text)) return true;
    // The reason is fetched before the error line is written.
    write_stderr_line("configqx: write error: " + last_write_failure());
    return false;
}

}  // namespace configqx
