#include "std_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/full_write.h"

namespace configqx {

bool write_stdout(std::string_view text) {
    return write_fully(STDOUT_FILENO, text);
}

void write_stderr_line(std::string_view line) {
    std::string out(line);
    out += '\n';
    write_fully(STDERR_FILENO, out);
}

bool print_text(std::string_view text) {
    if (write_stdout(text)) return true;
    write_stderr_line(std::string("configqx: write error: ") + std::strerror(errno));
    return false;
}

}  // namespace configqx
