/*
 * Builds a console on the two ends of a pipe and checks that the constructor throws ConsoleError,
 * with a text that ends in the system's words for ENOTTY.
 */
#include "posix/terminal_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace configqx {
namespace {

TEST(TerminalConsole, AFileThatIsNoTerminalIsTheTerminalError) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TerminalConsole::Options options;
    options.in_fd = fds[0];
    options.out_fd = fds[1];
    try {
        TerminalConsole console(options);
        // Reached only if the constructor returned; the closes below still run then.
        ADD_FAILURE() << "a pipe taken for a terminal";
    } catch (const ConsoleError& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("configqx: cannot read single keys from this terminal: ") +
                      std::strerror(ENOTTY));
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace configqx
