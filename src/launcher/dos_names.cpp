#include "launcher/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#include "console/cp437.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::string_view kTempPrefix = "~CQ";
constexpr std::string_view kTempSuffix = ".TMP";
constexpr std::size_t kTempRandom = 5;  // "~CQ" and 5 make an 8-character stem
constexpr std::string_view kDosCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_upper(x) == ascii_upper(y);
           });
}

std::optional<std::string> find_dos_entry(SysCalls& sys, const std::string& name, FileStatus& st) {
    if (retry_on_eintr([&] { return sys.link_status(name, st); }) == 0) return name;
    if (errno != ENOENT) return std::nullopt;
    auto names = retry_on_eintr([&] { return sys.list_directory("."); });
    if (!names) {
        // A folder that may not be listed shows no variant: the name is absent.
        if (errno == EACCES) errno = ENOENT;
        return std::nullopt;
    }
    std::vector<std::string> variants;
    for (auto& entry : *names) {
        if (equal_ignoring_case(entry, name)) variants.push_back(entry);
    }
    std::sort(variants.begin(), variants.end());
    for (const auto& variant : variants) {
        if (retry_on_eintr([&] { return sys.link_status(variant, st); }) == 0) return variant;
        if (errno != ENOENT) return std::nullopt;
    }
    errno = ENOENT;
    return std::nullopt;
}

bool is_temp_name(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandom + kTempSuffix.size()) return false;
    if (!equal_ignoring_case(name.substr(0, kTempPrefix.size()), kTempPrefix)) return false;
    if (!equal_ignoring_case(name.substr(name.size() - kTempSuffix.size()), kTempSuffix)) {
        return false;
    }
    auto stem = name.substr(kTempPrefix.size(), kTempRandom);
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return kDosCharacters.find(ascii_upper(c)) != std::string_view::npos;
    });
}

std::string temp_name() {
    std::random_device device;
    std::string name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandom; ++i) {
        name += kDosCharacters[device() % kDosCharacters.size()];
    }
    return name += kTempSuffix;
}

}  // namespace configqx
