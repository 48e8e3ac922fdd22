#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform.h"
#include "posix/full_write.h"
#include "posix/posix_sys_calls.h"
#include "posix/signals.h"
#include "posix/terminal_console.h"
#include "posix/terminal_setup.h"
#include "posix/terminfo.h"

namespace configqx {
namespace {

TerminalConsole::Options terminal_options() {
    TerminalConsole::Options options;
    options.utf8 =
        locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    options.erases_in_colour = terminal_erases_in_colour();
    return options;
}

// The POSIX file calls, whose calls during a reload end the program when a
// signal asks for that: a read of a huge file or a stalled share is cut
// short, as at any time outside a save.
class ReadsEndOnSignal : public PosixSysCalls {
  public:
    explicit ReadsEndOnSignal(TerminalConsole& console) : console_(console) {}
    int open(int at, const std::string& name, OpenPurpose purpose,
             std::uint32_t permissions) override {
        console_.end_if_signalled();
        return PosixSysCalls::open(at, name, purpose, permissions);
    }
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override {
        console_.end_if_signalled();
        return PosixSysCalls::read(handle, buf, count);
    }
    // The reload's looks at the folder and the file, which a stalled share
    // holds as long.
    int status(int handle, FileStatus& st) override {
        console_.end_if_signalled();
        return PosixSysCalls::status(handle, st);
    }
    int link_status(int at, const std::string& name, FileStatus& st) override {
        console_.end_if_signalled();
        return PosixSysCalls::link_status(at, name, st);
    }
    int path_status(int at, const std::string& name, FileStatus& st) override {
        console_.end_if_signalled();
        return PosixSysCalls::path_status(at, name, st);
    }
    std::optional<std::vector<std::string>> list_directory(int folder) override {
        console_.end_if_signalled();
        return PosixSysCalls::list_directory(folder);
    }

  private:
    TerminalConsole& console_;
};

// A terminal and the POSIX file calls.
class PosixPlatform : public Platform {
  public:
    PosixPlatform() : console_(terminal_options()), sys_(console_) {}
    // A signal that ended the program ends it here, once the terminal is
    // given back and the program's last words are written (the cause of a
    // DISK ERROR of a save the signal waited for): the program dies of it,
    // as its parent should see.
    ~PosixPlatform() override {
        console_.finish();
        if (console_.ending_signal() != 0) die_of_signal(console_.ending_signal());
    }
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;
    TextConsole& console() override { return console_; }
    SysCalls& files() override { return sys_; }
    void finish() override { console_.finish(); }

  private:
    TerminalConsole console_;
    ReadsEndOnSignal sys_;
};

// The path of the running program, from Linux's /proc; empty where there is none.
std::filesystem::path own_path() {
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

}  // namespace

std::optional<std::string> console_problem() {
    return terminal_problem(STDIN_FILENO, STDOUT_FILENO, std::getenv("TERM"));
}

std::unique_ptr<Platform> open_platform() {
    return std::make_unique<PosixPlatform>();
}

// An install puts the doc folder at the same place from the program's
// folder whatever its prefix: LICENSE there after cmake --install, Debian's
// copyright file in the package.
std::string licence_place() {
    const std::filesystem::path program = own_path();
    if (!program.empty()) {
        const std::filesystem::path docs =
            (program.parent_path() / CONFIGQX_DOCS_FROM_PROGRAM).lexically_normal();
        for (const char* name : {"LICENSE", "copyright"}) {
            std::error_code error;
            if (std::filesystem::is_regular_file(docs / name, error)) return (docs / name).string();
        }
    }
    return "the LICENSE file that comes with the program";
}

bool write_standard(StandardStream stream, std::string_view text) {
    return write_fully(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, text);
}

std::string last_write_failure() {
    return std::strerror(errno);
}

}  // namespace configqx
