#pragma once

#include <string>
#include <vector>

namespace configqx {

namespace testing {
// Keys from a string, one character each.
inline std::vector<std::string> keys(const std::string& chars) {
    std::vector<std::string> out;
    for (char c : chars) out.emplace_back(1, c);
    return out;
}
}  // namespace testing

// One key script after another. Outside `testing`, so that the tests of
// every folder find it without naming it.
inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace configqx
