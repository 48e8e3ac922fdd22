#include "dos/dos_session.h"

#include <gtest/gtest.h>

#include "dos/fake_machine.h"

namespace configqx::dos {
namespace {

void ctrl_break() {}
void critical_error() {}

TEST(DosSession, TheProgramTakesCtrlBreakAndCriticalErrorsAndGivesBreakBack) {
    for (std::uint8_t found : {0, 1}) {
        testing::FakeMachine pc;
        pc.break_check = found;
        const std::uint8_t kept = take_over_dos(pc, {ctrl_break, critical_error});
        EXPECT_EQ(pc.vectors[0x23], reinterpret_cast<const void*>(&ctrl_break));
        EXPECT_EQ(pc.vectors[0x24], reinterpret_cast<const void*>(&critical_error));
        EXPECT_EQ(pc.break_check, 0);  // checked in console calls only
        give_back_break_check(pc, kept);
        EXPECT_EQ(pc.break_check, found);
    }
}

}  // namespace
}  // namespace configqx::dos
