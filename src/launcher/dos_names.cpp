#include "launcher/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/cp437.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::string_view kTempPrefix = "~CQ";
constexpr std::string_view kTempSuffix = ".TMP";
constexpr std::size_t kTempRandom = 5;  // "~CQ" and 5 make an 8-character stem
constexpr std::string_view kDosCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A key name has up to 8 characters: 5 in the backup's stem, 3 in its
// extension, which '~' (no key name's character) fills up.
constexpr std::size_t kBackupStem = 5, kBackupExtension = 3;
constexpr char kBackupFill = '~';

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_upper(x) == ascii_upper(y);
           });
}

std::optional<std::string> find_dos_entry(SysCalls& sys, int folder, const std::string& name,
                                          FileStatus& st) {
    if (on_dos_file_system(sys)) {
        // DOS itself finds a name in any letter case, and knows no links.
        if (retry_on_eintr([&] { return sys.link_status(folder, name, st); }) != 0) {
            return std::nullopt;
        }
        return name;
    }
    std::vector<std::string> variants;
    if (auto names = retry_on_eintr([&] { return sys.list_directory(folder); })) {
        for (auto& entry : *names) {
            if (equal_ignoring_case(entry, name)) variants.push_back(std::move(entry));
        }
        std::sort(variants.begin(), variants.end());
    } else if (errno != EACCES) {
        return std::nullopt;
    }
    // A folder that may not be listed shows no variant but the name itself.
    if (variants.empty()) variants.push_back(name);
    // A file, or a link to one, first; else a link to nothing, which a save
    // creates; else whatever has a variant's name, for the failure it gives.
    std::optional<std::pair<std::string, FileStatus> > dangling;
    std::optional<std::pair<std::string, FileStatus> > other;
    for (const auto& variant : variants) {
        FileStatus entry;
        if (retry_on_eintr([&] { return sys.link_status(folder, variant, entry); }) != 0) {
            if (errno == ENOENT) continue;
            return std::nullopt;
        }
        FileStatus leads_to = entry;
        bool names_nothing = false;
        if (entry.kind == FileKind::kLink &&
            retry_on_eintr([&] { return sys.path_status(folder, variant, leads_to); }) != 0) {
            names_nothing = errno == ENOENT;
        }
        if (leads_to.kind == FileKind::kRegular) {
            st = entry;
            return variant;
        }
        auto& later = names_nothing ? dangling : other;
        if (!later) later.emplace(variant, entry);
    }
    if (auto& found = dangling ? dangling : other) {
        st = found->second;
        return found->first;
    }
    errno = ENOENT;
    return std::nullopt;
}

std::string temp_name_pattern() {
    return std::string(kTempPrefix) + std::string(kTempRandom, '?') + std::string(kTempSuffix);
}

bool is_temp_name(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandom + kTempSuffix.size()) return false;
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
    auto stem = name.substr(kTempPrefix.size(), kTempRandom);
    return std::all_of(stem.begin(), stem.end(),
                       [](char c) { return kDosCharacters.find(c) != std::string_view::npos; });
}

std::string temp_name(SysCalls& sys) {
    // One number gives the five characters: 36 to the 5th is below 2 to the 32nd.
    std::uint32_t random = sys.random_number();
    std::string name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandom; ++i) {
        name += kDosCharacters[random % kDosCharacters.size()];
        random /= kDosCharacters.size();
    }
    return name += kTempSuffix;
}

std::string backup_name(const std::string& name) {
    std::string key = name.substr(0, name.rfind('.'));
    for (char& c : key) c = ascii_upper(c);
    const std::size_t in_stem = std::min(key.size(), kBackupStem);
    std::string extension = key.substr(in_stem, kBackupExtension);
    extension.resize(kBackupExtension, kBackupFill);
    // Only an 8-character key name fills the extension; ending in "TMP" it
    // would spell a temporary file's name, which a save removes when old.
    if ("." + extension == kTempSuffix) extension.back() = '$';
    return std::string(kTempPrefix) + key.substr(0, in_stem) + "." + extension;
}

std::string second_host_file_name(const std::string& name) {
    const auto dot = std::min(name.rfind('.'), name.size());
    constexpr std::string_view kFirst = "~1";
    constexpr std::size_t kStem = 8;
    return name.substr(0, std::min(dot, kStem - kFirst.size())) + std::string(kFirst) +
           name.substr(dot);
}

}  // namespace configqx
