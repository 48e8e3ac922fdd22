#include <cerrno>
#include <string>

#include "dos/dos_console.h"
#include "dos/dos_errors.h"
#include "dos/dos_exit.h"
#include "dos/dos_session.h"
#include "dos/dos_speaker.h"
#include "dos/dos_sys_calls.h"
#include "dos/real_machine.h"
#include "platform.h"

extern "C" void ctrl_break_handler();
extern "C" void critical_error_handler();

namespace configqx {
namespace dos {
namespace {

// DOS's Ctrl-C check as the program found it, given back at the end: -1
// until the platform took it over.
int break_check_found = -1;

// The PC under DOS. Ctrl-C and Ctrl-Break do not end the program, and a
// critical error fails the DOS call that met it (take_over_dos).
class DosPlatform : public Platform {
  public:
    DosPlatform() : console_(machine_), sys_(machine_) {
        break_check_found = take_over_dos(machine_, {ctrl_break_handler, critical_error_handler});
    }
    TextConsole& console() override { return console_; }
    SysCalls& files() override { return sys_; }
    void finish() override { console_.finish(); }

  private:
    RealMachine machine_;
    DosConsole console_;
    DosSysCalls sys_;
};

}  // namespace

void exit_program(int status) {
    RealMachine machine;
    speaker_off(machine);
    if (break_check_found >= 0) {
        give_back_break_check(machine, static_cast<std::uint8_t>(break_check_found));
    }
    Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
    for (;;) machine.interrupt(vector::kDos, regs);
}

}  // namespace dos

// The processor was checked by the start code; every PC text screen is one
// the console can use or set to 80x25. DOS itself may be too old.
std::optional<std::string> console_problem() {
    dos::RealMachine machine;
    return dos::dos_version_problem(machine);
}

std::unique_ptr<Platform> open_platform() {
    return std::make_unique<dos::DosPlatform>();
}

// The ZIP puts the licence beside the program, a FreeDOS package in the
// program's folder of documents.
std::string licence_place() {
    return "LICENSE.TXT beside CONFIGQX.EXE, or in %DOSDIR%\\DOC\\CONFIGQX";
}

bool write_standard(StandardStream stream, std::string_view text) {
    dos::RealMachine machine;
    // DOS ends a line with CR LF.
    while (!text.empty()) {
        const auto line_end = text.find('\n');
        const std::string_view part = text.substr(0, line_end);
        for (std::string_view piece :
             {part,
              line_end == std::string_view::npos ? std::string_view() : std::string_view("\r\n")}) {
            while (!piece.empty()) {
                dos::Registers regs;
                regs.ax = 0x4000;
                regs.bx = stream == StandardStream::kOutput ? 1 : 2;
                regs.cx = static_cast<std::uint16_t>(piece.size());
                regs.ds_dx = piece.data();
                machine.interrupt(dos::vector::kDos, regs);
                if (regs.carry) {
                    dos::set_dos_error(regs.ax);
                    return false;
                }
                if (regs.ax == 0) {
                    dos::set_dos_error(dos::dos_error::kDiskFull);
                    return false;
                }
                piece.remove_prefix(regs.ax);
            }
        }
        if (line_end == std::string_view::npos) break;
        text.remove_prefix(line_end + 1);
    }
    return true;
}

std::string last_write_failure() {
    return dos::describe_errno(errno);
}

}  // namespace configqx
