#pragma once

#include <string>
#include <vector>

namespace configqx::testing {

// The lines of a file in tests/fixtures, without their line ends; the unit
// tests and the end-to-end tests share these files. Throws when the file
// cannot be read.
std::vector<std::string> fixture_lines(const std::string& name);

}  // namespace configqx::testing
