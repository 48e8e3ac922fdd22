#pragma once

#include <optional>
#include <string>

namespace configqx {

// The smallest screen the program draws on.
inline constexpr int kMinimumRows = 24;
inline constexpr int kMinimumColumns = 80;

// The one-line complaint about a terminal or console window too small for
// the program, or nothing when it is large enough.
inline std::optional<std::string> size_problem(int rows, int columns) {
    if (rows >= kMinimumRows && columns >= kMinimumColumns) return std::nullopt;
    return "configqx: needs a terminal of at least " + std::to_string(kMinimumColumns) +
           " columns and " + std::to_string(kMinimumRows) + " rows, this one has " +
           std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace configqx
