#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "config/error_route.h"
#include "config/posix_sys_calls.h"
#include "console/terminal_console.h"
#include "console/terminal_setup.h"
#include "console/utf8_locale.h"
#include "exit_status.h"
#include "screens/control_loop.h"
#include "std_output.h"

int main(int argc, char** argv) {
    using configqx::CommandLine;
    const CommandLine command =
        configqx::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
        case CommandLine::Action::kHelp:
            return configqx::print_text(configqx::usage_text()) ? configqx::kSuccessStatus
                                                                : configqx::kWriteFailedStatus;
        case CommandLine::Action::kVersion:
            return configqx::print_text(configqx::version_text()) ? configqx::kSuccessStatus
                                                                  : configqx::kWriteFailedStatus;
        case CommandLine::Action::kUsageError:
            configqx::write_stderr_line(command.error);
            return configqx::kUsageStatus;
        case CommandLine::Action::kRun: break;
    }

    if (auto problem =
            configqx::terminal_problem(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"))) {
        configqx::write_stderr_line(*problem);
        return configqx::kUsageStatus;
    }

    configqx::TerminalConsole::Options options;
    options.utf8 = configqx::locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                            std::getenv("LANG"));
    int status = configqx::kSuccessStatus;
    {
        configqx::TerminalConsole console(options);
        configqx::PosixSysCalls sys;
        configqx::ControlLoop loop(console, sys);
        try {
            status = loop.run();
        } catch (const configqx::Interrupted& interrupted) {
            status = configqx::kSignalStatusBase + interrupted.signal;
        } catch (const std::exception& error) {
            console.finish();
            configqx::write_stderr_line(std::string("configqx: ") + error.what());
            return configqx::kInternalErrorStatus;
        }
        console.finish();
        if (loop.failure()) configqx::write_stderr_line(configqx::disk_error_line(*loop.failure()));
    }
    return status;
}
