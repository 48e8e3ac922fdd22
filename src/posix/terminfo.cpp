#include "posix/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace configqx {
namespace {

constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
// The place of bce among the standard boolean capabilities.
constexpr int kBackColourErase = 28;
// A compiled entry is at most 32768 bytes, with its extended part.
constexpr std::size_t kLargestEntry = 64 * 1024;

const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

int short_at(std::string_view bytes, std::size_t at) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

// The whole file, when it is a regular one of an entry's size.
std::optional<std::string> read_small_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> content;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= kLargestEntry) {
        std::string bytes(kLargestEntry, '\0');
        std::size_t got = 0;
        ssize_t n = 0;
        while (got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0) {
            got += static_cast<std::size_t>(n);
        }
        if (n >= 0) content = bytes.substr(0, got);
    }
    ::close(fd);
    return content;
}

}  // namespace

std::optional<TerminfoEntry> parse_terminfo(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const int magic = short_at(bytes, 0);
    if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
    const int names = short_at(bytes, 2);
    const int booleans = short_at(bytes, 4);
    const int numbers = short_at(bytes, 6);
    const int strings = short_at(bytes, 8);
    const int table = short_at(bytes, 10);
    if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
    // The parts must all be there: the names, the booleans, a byte that
    // puts the numbers on an even offset, the numbers, the string offsets
    // and the string table.
    const std::size_t number_bytes = magic == kExtendedMagic ? 4 : 2;
    std::size_t end = kHeaderBytes + static_cast<std::size_t>(names + booleans);
    end += end % 2;
    end += static_cast<std::size_t>(numbers) * number_bytes;
    end += static_cast<std::size_t>(strings) * 2 + static_cast<std::size_t>(table);
    if (end > bytes.size()) return std::nullopt;

    const std::size_t first_boolean = kHeaderBytes + static_cast<std::size_t>(names);
    TerminfoEntry entry;
    // A boolean is 1 when set; 0 absent, and -2 cancelled.
    entry.erases_in_colour =
        booleans > kBackColourErase && bytes[first_boolean + kBackColourErase] == 1;
    return entry;
}

std::vector<std::string> terminfo_folders(const TerminfoPlaces& places) {
    std::vector<std::string> folders;
    auto add = [&folders](std::string_view folder) {
        if (!folder.empty()) folders.emplace_back(folder);
    };
    if (places.terminfo) add(places.terminfo);
    if (places.home && *places.home) add(std::string(places.home) + "/.terminfo");
    if (places.terminfo_dirs) {
        // An empty element stands for the system's folders, which follow.
        std::string_view dirs = places.terminfo_dirs;
        while (!dirs.empty()) {
            const std::size_t colon = dirs.find(':');
            add(dirs.substr(0, colon));
            if (colon == std::string_view::npos) break;
            dirs.remove_prefix(colon + 1);
        }
    }
    for (const char* folder : kSystemFolders) add(folder);
    return folders;
}

std::optional<TerminfoEntry> find_terminfo(std::string_view term, const TerminfoPlaces& places) {
    // A name is one file name: it never walks out of the folders.
    if (term.empty() || term.find('/') != std::string_view::npos || term == "." || term == "..") {
        return std::nullopt;
    }
    const auto first = static_cast<unsigned char>(term[0]);
    constexpr char kHex[] = "0123456789abcdef";
    const std::string letter(1, term[0]);
    const std::string hex{kHex[first >> 4], kHex[first & 15]};
    for (const std::string& folder : terminfo_folders(places)) {
        for (const std::string& sub : {letter, hex}) {
            if (auto bytes = read_small_file(folder + "/" + sub + "/" + std::string(term))) {
                if (auto entry = parse_terminfo(*bytes)) return entry;
            }
        }
    }
    return std::nullopt;
}

bool terminal_erases_in_colour() {
    const char* term = std::getenv("TERM");
    if (!term) return false;
    TerminfoPlaces places;
    places.terminfo = std::getenv("TERMINFO");
    places.home = std::getenv("HOME");
    places.terminfo_dirs = std::getenv("TERMINFO_DIRS");
    auto entry = find_terminfo(term, places);
    return entry && entry->erases_in_colour;
}

}  // namespace configqx
