#pragma once

#include <string>
#include <string_view>

namespace configqx {

// What each system supplies beneath std_output.h.

enum class StandardStream { kOutput, kError };

// Writes all of `text` to the stream; false when that failed.
bool write_standard(StandardStream stream, std::string_view text);

// The system's own words for why the last write failed, on one line.
std::string last_write_failure();

}  // namespace configqx
