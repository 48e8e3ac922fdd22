/*
 * Turns the arguments into a single action and composes the help and version texts. Parsing prints
 * nothing: the caller gets a CommandLine and acts on it, with an error line filled in only for a
 * usage error. The help text takes its key letters from shared constants, so a changed key shows
 * up there without an edit here.
 */
#include "command_line.h"

#include <string_view>

#include "options/option_table.h"
#include "screens/main_screen.h"
#include "version.h"

namespace configqx {

namespace {

// The argument that marks the end of the options, as standard tools take it.
constexpr std::string_view kEndOfOptions = "--";
// Help as DOS and Windows programs give it, and the short form most tools take.
constexpr std::string_view kDosHelp = "/?";
constexpr std::string_view kShortHelp = "-h";

}  // namespace

// The arguments come without the program's own name, since the first element is already tested as
// an option. An empty list leaves the default, kRun.
CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine result;
    // At most one option, then at most the end of the options; nothing else.
    std::size_t used = 0;
    if (used < args.size() &&
        (args[used] == "--help" || args[used] == kShortHelp || args[used] == kDosHelp)) {
        result.action = CommandLine::Action::kHelp;
        ++used;
    } else if (used < args.size() && args[used] == "--version") {
        result.action = CommandLine::Action::kVersion;
        ++used;
    }
    // Accepted with or without an option before it: "--" alone still runs the program, and "--help
    // --" still gives help.
    if (used < args.size() && args[used] == kEndOfOptions) ++used;
    // Whatever is left overrides an option already taken: "--help x" is a usage error naming x,
    // and "-- --help" one naming --help.
    if (used < args.size()) {
        result.action = CommandLine::Action::kUsageError;
        result.error = "configqx: unexpected argument '" + args[used] + "'; try 'configqx --help'";
    }
    return result;
}

std::string usage_text() {
    // A key's column is 9 wide.
    const auto key = [](char menu_key) { return std::string(1, menu_key) + std::string(8, ' '); };
    // With one-character keys this is 1 + 4 + 1 + 3 = 9 wide, the same column as key() makes.
    const std::string option_keys =
        std::string(1, kFirstOptionKey) + " to " + kLastOptionKey + "   ";
    return "Usage: configqx [-h | --help | --version]\n"
           "\n"
           "Full-screen editor of the one-line DOS launcher batch files that start\n"
           "QX-TERRAnov (QX-TERR.EXE) with a chosen set of switches. It reads and\n"
           "writes <NAME>.BAT in the current directory (QXS.BAT at first); run it\n"
           "from the directory that holds QX-TERR.EXE.\n"
           "\n"
           "Keys of the main screen:\n"
           "  " +
           key(menu_key::kName) + "type a new key combination name (A-Z, 0-9, -; up to 8)\n" +
           "  " + option_keys + "change the option of that line\n" + "  " + key(menu_key::kHelp) +
           "help pages (" + menu_key::kHelp + " turns the page, Esc goes back)\n" + "  " +
           key(menu_key::kSave) + "save <NAME>.BAT and quit\n" + "  " + key(menu_key::kQuit) +
           "quit without saving\n"
           "\n"
           "Exit status: 0 after Q or a save, 1 after DISK ERROR, 2 for a usage or\n"
           "terminal error.\n";
}

std::string version_text(std::string_view licence_place) {
    return std::string("configqx ") + kVersion + "\n" + kCopyright + "\n" + kLicence + ": see " +
           std::string(licence_place) +
           ".\n"
           "This is free software: you may use, change and share it. There is NO WARRANTY.\n";
}

}  // namespace configqx
