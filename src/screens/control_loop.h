#pragma once

#include <optional>
#include <string>

#include "console/text_console.h"
#include "exit_status.h"
#include "launcher/failure_report.h"
#include "launcher/sys_calls.h"
#include "options/launch_config.h"

namespace configqx {

// The named steps of the program. Each step names the one that follows.
enum class Step {
    kStartUp,
    kReload,
    kMenu,
    kValues,
    kCommandWait,
    kNameEntry,
    kHelp,
    kSave,
    kQuit,
    kDiskError,
    kEnd,
};

// The whole program on one console and one file system.
class ControlLoop {
  public:
    ControlLoop(TextConsole& console, SysCalls& sys) : console_(console), sys_(sys) {}

    // Runs from start-up to the end; returns the exit status: success after
    // Quit or a save, the disk error status after a disk error.
    int run();

    // After a disk error: which file failed and why.
    const std::optional<FileFailure>& failure() const { return failure_; }

  private:
    Step run_step(Step step);
    Step start_up();
    Step reload();
    Step menu();
    Step values();
    Step command_wait();
    Step name_entry();
    Step help();
    Step save();
    Step quit();
    Step disk_error();

    TextConsole& console_;
    SysCalls& sys_;
    LaunchConfig config_;
    std::string fill_glyph_;
    std::string erase_sequence_;
    int exit_status_ = kSuccessStatus;
    std::optional<FileFailure> failure_;
    FileFailure last_failure_;
};

}  // namespace configqx
