#include "command_line.h"

#include "options/option_table.h"
#include "screens/main_screen.h"
#include "version.h"

namespace configqx {

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine result;
    if (args.empty()) return result;
    if (args.size() == 1 && args[0] == "--help") {
        result.action = CommandLine::Action::kHelp;
    } else if (args.size() == 1 && args[0] == "--version") {
        result.action = CommandLine::Action::kVersion;
    } else {
        const std::string& bad =
            (args[0] == "--help" || args[0] == "--version") ? args[1] : args[0];
        result.action = CommandLine::Action::kUsageError;
        result.error = "configqx: unexpected argument '" + bad + "'; try 'configqx --help'";
    }
    return result;
}

std::string usage_text() {
    // A key's column is 9 wide.
    const auto key = [](char menu_key) { return std::string(1, menu_key) + std::string(8, ' '); };
    const std::string option_keys =
        std::string(1, kFirstOptionKey) + " to " + kLastOptionKey + "   ";
    return "Usage: configqx [--help | --version]\n"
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

std::string version_text() {
    return std::string("configqx ") + kVersion + "\n";
}

}  // namespace configqx
