#pragma once

#include <string>
#include <vector>

namespace configqx::testing {

// The lines of a file in tests/fixtures, without their line ends; the unit
// tests and the end-to-end tests share these files. Throws when the file
// cannot be read.
std::vector<std::string> fixture_lines(const std::string& name);

// The key texts of no_command_keys.txt that the cases of `kind` send ('u'
// for the unit tests).
std::vector<std::string> no_command_key_texts(char kind);

}  // namespace configqx::testing
