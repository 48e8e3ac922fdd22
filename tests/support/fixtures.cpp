/*
 * Reads test data from the folder the build names in CONFIGQX_FIXTURE_DIR. no_command_key_texts
 * takes lines of name, hex bytes and kinds, and decodes those whose kinds contain the given
 * letter.
 */
#include "support/fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace configqx::testing {

std::vector<std::string> fixture_lines(const std::string& name) {
    const std::string path = std::string(CONFIGQX_FIXTURE_DIR) + "/" + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the fixture " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> no_command_key_texts(char kind) {
    std::vector<std::string> texts;
    for (const std::string& line : fixture_lines("no_command_keys.txt")) {
        if (line.starts_with('#')) continue;
        std::istringstream fields(line);
        std::string name, hex, kinds;
        fields >> name >> hex >> kinds;
        if (kinds.find(kind) == std::string::npos) continue;
        std::string text;
        // Two digits make one byte, so 0048 gives a zero byte and then 0x48; an odd last digit is
        // left out.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace configqx::testing
