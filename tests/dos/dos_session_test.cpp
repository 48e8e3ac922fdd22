/*
 * Checks on the fake machine that taking over DOS points vectors 23h and 24h at the given
 * handlers, clears the break check and returns its earlier value, which the second call must be
 * given to put it back. The version check gives no value for a usable DOS and a message for one
 * too old.
 */
#include "dos/dos_session.h"

#include <gtest/gtest.h>

#include "dos/fake_machine.h"

namespace configqx::dos {
namespace {

void ctrl_break() {}
void critical_error() {}

TEST(DosSession, TheProgramTakesCtrlBreakAndCriticalErrorsAndGivesBreakBack) {
    // Both settings are tried, since with 0 alone a restore that did nothing would pass too.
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

TEST(DosSession, DosOlderThan33IsADosTheProgramCannotUse) {
    const struct {
        std::uint8_t major, minor;
        bool usable;
    } cases[] = {{6, 22, true},  {3, 30, true}, {5, 0, true},   {7, 10, true},
                 {3, 10, false}, {3, 0, false}, {2, 11, false}, {0, 0, false}};
    for (const auto& c : cases) {
        testing::FakeMachine pc;
        pc.dos_major = c.major;
        pc.dos_minor = c.minor;
        const auto problem = dos_version_problem(pc);
        EXPECT_EQ(!problem, c.usable) << int(c.major) << "." << int(c.minor);
        EXPECT_EQ(problem.value_or(""), c.usable ? "" : "configqx: needs DOS 3.3 or later");
    }
}

}  // namespace
}  // namespace configqx::dos
