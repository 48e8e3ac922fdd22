// The console control events as the signals they end the program with,
// once a save under way is done: the handler is called here as the system
// calls it, on a thread of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "exit_status.h"
#include "windows/windows_console.h"

namespace configqx {
namespace {

TEST(ControlEvents, CtrlCAndCtrlBreakAreSigintAndSigbreakAndTheFirstOneCounts) {
    const struct {
        DWORD first, second;
        int signal;
        int status;
    } cases[] = {
        {CTRL_C_EVENT, CTRL_BREAK_EVENT, SIGINT, 130},
        {CTRL_BREAK_EVENT, CTRL_C_EVENT, SIGBREAK, 149},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ControlEvents events;
        EXPECT_FALSE(events.take().has_value());
        std::thread system([&] {
            EXPECT_TRUE(ControlEvents::on_event(c.first));
            EXPECT_TRUE(ControlEvents::on_event(c.second));
        });
        system.join();
        EXPECT_EQ(WaitForSingleObject(events.wake_event(), 0), WAIT_OBJECT_0);
        ASSERT_TRUE(events.take().has_value());
        EXPECT_EQ(*events.take(), c.signal);
        EXPECT_EQ(kSignalStatusBase + *events.take(), c.status);
    }
    // Log-off and shut-down are left to the system.
    ControlEvents events;
    EXPECT_FALSE(ControlEvents::on_event(CTRL_LOGOFF_EVENT));
    EXPECT_FALSE(events.take().has_value());
}

}  // namespace
}  // namespace configqx
