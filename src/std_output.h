#pragma once

#include <string_view>

namespace configqx {

// Standard output and standard error, written with the system's own calls
// (write_standard, platform.h): iostream would bring the whole locale
// machinery into the program for a few lines.

// Writes all of `text` to standard output; false when that failed, and
// last_write_failure() says why.
bool write_stdout(std::string_view text);

// Writes `line` and a line end to standard error. Nothing is left to do
// when that fails, so it reports nothing.
void write_stderr_line(std::string_view line);

// Writes `text` to standard output as --help and --version do; when that
// fails, says so on standard error, as standard tools do, and gives false.
bool print_text(std::string_view text);

}  // namespace configqx
