#pragma once

#include <optional>
#include <string>

#include "dos/dos_machine.h"

namespace configqx::dos {

// What the program takes over from DOS while it runs, and gives back.
struct DosHandlers {
    void (*ctrl_break)();      // INT 23h: Ctrl-C and Ctrl-Break
    void (*critical_error)();  // INT 24h: a drive not ready, a write-protected disk...
};

// Takes INT 23h and INT 24h (DOS gives both back from the program segment
// prefix when the program ends) and sets DOS's Ctrl-C check to its console
// calls only (BREAK OFF): with BREAK ON, DOS would take a Ctrl-C typed
// ahead from the keyboard during a file call and write "^C" over the
// screen. Gives the BREAK setting it found, for give_back_break_check.
std::uint8_t take_over_dos(Machine& machine, const DosHandlers& handlers);

// Sets DOS's Ctrl-C check back as take_over_dos found it.
void give_back_break_check(Machine& machine, std::uint8_t found);

// Why the program cannot run on this DOS (INT 21h AH=30h: older than 3.3,
// which commits files and lets a critical error fail a call), in one line
// for standard error, or nothing when it can.
std::optional<std::string> dos_version_problem(Machine& machine);

}  // namespace configqx::dos
