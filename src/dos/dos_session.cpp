/*
 * Makes the INT 21h calls that hook the break and critical-error vectors, switch the Ctrl-C check
 * and read the DOS version. No state is kept here: the caller holds the byte that take_over_dos
 * returns and passes it to give_back_break_check before the program ends.
 */
#include "dos/dos_session.h"

namespace configqx::dos {
namespace {

void set_break_check(Machine& machine, std::uint8_t on) {
    Registers regs;
    regs.ax = 0x3301;
    regs.dx = on;
    machine.interrupt(vector::kDos, regs);
}

void set_vector(Machine& machine, std::uint8_t number, void (*handler)()) {
    Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x2500 | number);
    regs.ds_dx = reinterpret_cast<const void*>(handler);
    machine.interrupt(vector::kDos, regs);
}

}  // namespace

std::uint8_t take_over_dos(Machine& machine, const DosHandlers& handlers) {
    set_vector(machine, vector::kCtrlBreak, handlers.ctrl_break);
    set_vector(machine, vector::kCriticalError, handlers.critical_error);
    // Read before it is switched off, or the value handed back would be the program's own 0.
    Registers check;
    check.ax = 0x3300;
    machine.interrupt(vector::kDos, check);
    const auto found = static_cast<std::uint8_t>(check.dx & 0xFF);
    set_break_check(machine, 0);
    return found;
}

void give_back_break_check(Machine& machine, std::uint8_t found) {
    set_break_check(machine, found);
}

std::optional<std::string> dos_version_problem(Machine& machine) {
    // Major times 100 plus minor: AL 3 and AH 30 give 330 and pass, 3.20 gives 320 and is refused.
    constexpr int kOldest = 3 * 100 + 30;  // 3.30
    Registers regs;
    regs.ax = 0x3000;
    machine.interrupt(vector::kDos, regs);
    // AL the major version (0 on DOS 1, which knows no such call), AH the minor.
    if (regs.al() * 100 + regs.ah() >= kOldest) return std::nullopt;
    return "configqx: needs DOS 3.3 or later";
}

}  // namespace configqx::dos
