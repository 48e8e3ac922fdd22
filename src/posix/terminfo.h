#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace configqx {

// What the program asks of a terminal's compiled terminfo entry.
struct TerminfoEntry {
    // bce: an erase blanks cells in the current background colour.
    bool erases_in_colour = false;
};

// Reads a compiled entry, in the legacy format (16-bit numbers) or the
// extended one (32-bit numbers); nothing when the bytes are no entry.
std::optional<TerminfoEntry> parse_terminfo(std::string_view bytes);

// Where entries are looked for, as the environment gives them.
struct TerminfoPlaces {
    const char* terminfo = nullptr;       // $TERMINFO
    const char* home = nullptr;           // $HOME
    const char* terminfo_dirs = nullptr;  // $TERMINFO_DIRS, folders split by ':'
};

// The folders searched, in order: $TERMINFO, ~/.terminfo, each of
// $TERMINFO_DIRS, then the system's own.
std::vector<std::string> terminfo_folders(const TerminfoPlaces& places);

// The entry of terminal `term`, from the first folder that holds it (in a
// subfolder named by its first letter, or by that letter's two hex digits
// as on file systems that ignore case); nothing when none does.
std::optional<TerminfoEntry> find_terminfo(std::string_view term, const TerminfoPlaces& places);

// Whether the terminal named by $TERM erases in the current background:
// a terminal without an entry is taken as one that does not.
bool terminal_erases_in_colour();

}  // namespace configqx
