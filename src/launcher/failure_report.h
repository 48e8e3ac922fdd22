#pragma once

#include <cerrno>
#include <string>

#include "launcher/sys_calls.h"

namespace configqx {

// Why the launcher file could not be read or written, for the line the
// program prints after the screen is gone.
struct FileFailure {
    enum class Action { kRead, kWrite };
    Action action = Action::kRead;
    std::string file;   // the name in the current directory
    std::string cause;  // such as "Read-only file system"
};

// The line that says on standard error, after the screen is restored,
// which file failed and why, such as
// "configqx: cannot write QXS.BAT: Read-only file system".
inline std::string disk_error_line(const FileFailure& failure) {
    const char* verb = failure.action == FileFailure::Action::kRead ? "read" : "write";
    return "configqx: cannot " + std::string(verb) + " " + failure.file + ": " + failure.cause;
}

// Records the first cause of a failure, for the line after the screen.
class FirstCause {
  public:
    FirstCause(SysCalls& sys, FileFailure* out, FileFailure::Action action, std::string file)
        : sys_(sys), out_(out) {
        if (out_) *out_ = FileFailure{action, std::move(file), ""};
    }
    void file(const std::string& name) {
        if (out_) out_->file = name;
    }
    // The cause errno names; call it before anything else can change errno.
    bool from_errno() { return cause(sys_.failure_words(errno)); }
    bool cause(const std::string& text) {
        if (out_ && out_->cause.empty()) out_->cause = text;
        return false;
    }
    bool not_a_regular_file(FileKind kind) {
        return cause(kind == FileKind::kDirectory ? sys_.failure_words(EISDIR)
                                                  : "Not a regular file");
    }

  private:
    SysCalls& sys_;
    FileFailure* out_;
};

}  // namespace configqx
