#include "support/fixtures.h"

#include <fstream>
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

}  // namespace configqx::testing
