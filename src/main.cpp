#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console/text_console.h"
#include "exit_status.h"
#include "launcher/launcher_file.h"
#include "platform.h"
#include "screens/control_loop.h"

// Standard output and standard error go through the system's own calls
// (platform.h): iostream would bring the whole locale machinery in for a
// few lines.
namespace configqx {
namespace {

// A line and its line end on standard error; nothing is left to do when
// that fails.
void write_stderr_line(std::string_view line) {
    std::string out(line);
    out += '\n';
    write_standard(StandardStream::kError, out);
}

// Writes `text` to standard output as --help and --version do; when that
// fails, says so on standard error, as standard tools do, and gives false.
bool print_text(std::string_view text) {
    if (write_standard(StandardStream::kOutput, text)) return true;
    write_stderr_line("configqx: write error: " + last_write_failure());
    return false;
}

}  // namespace
}  // namespace configqx

namespace {

// The program on the console and files of `platform`, to its exit status.
int run_on(configqx::Platform& platform) {
    configqx::ControlLoop loop(platform.console(), platform.files());
    const int status = loop.run();
    platform.finish();
    if (loop.failure()) configqx::write_stderr_line(configqx::disk_error_line(*loop.failure()));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using configqx::CommandLine;
    const CommandLine command =
        configqx::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
        case CommandLine::Action::kHelp:
            return configqx::print_text(configqx::usage_text()) ? configqx::kSuccessStatus
                                                                : configqx::kWriteFailedStatus;
        case CommandLine::Action::kVersion:
            return configqx::print_text(configqx::version_text(configqx::licence_place()))
                       ? configqx::kSuccessStatus
                       : configqx::kWriteFailedStatus;
        case CommandLine::Action::kUsageError:
            configqx::write_stderr_line(command.error);
            return configqx::kUsageStatus;
        case CommandLine::Action::kRun: break;
    }

    if (auto problem = configqx::console_problem()) {
        configqx::write_stderr_line(*problem);
        return configqx::kUsageStatus;
    }

#if __cpp_exceptions
    try {
        auto platform = configqx::open_platform();
        try {
            return run_on(*platform);
        } catch (const configqx::Interrupted& interrupted) {
            platform->finish();  // on POSIX, dies of the signal here
            return configqx::kSignalStatusBase + interrupted.signal;
        } catch (const std::exception& error) {
            platform->finish();
            configqx::write_stderr_line(std::string("configqx: ") + error.what());
            return configqx::kInternalErrorStatus;
        }
    } catch (const configqx::ConsoleError& error) {
        configqx::write_stderr_line(error.what());
        return configqx::kUsageStatus;
    }
#else
    // A build without exceptions (DOS): its console neither fails at set-up
    // nor is interrupted.
    return run_on(*configqx::open_platform());
#endif
}
