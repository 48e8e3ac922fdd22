#include "launcher/launcher_file.h"

#include <array>
#include <cerrno>

#include "launcher/dos_names.h"
#include "launcher/failure_report.h"
#include "launcher/file_handle.h"
#include "launcher/launcher_format.h"
#include "launcher/link_walk.h"
#include "launcher/save_ways.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

// Why a key combination name has no launcher file.
constexpr const char* kNotALauncherName = "Not a launcher file name";

constexpr std::uint32_t kAnyWrite = 0222;

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The regular file a save writes: the entry itself or what its link names.
struct SaveTarget {
    std::string path;
    std::string dir;
    FileStatus status;
};

std::optional<SaveTarget> find_save_target(SysCalls& sys, const std::string& entry,
                                           const FileStatus& st, Report& report) {
    SaveTarget target{entry, ".", st};
    if (st.kind == FileKind::kLink) {
        auto resolved = follow_links(sys, entry, report);
        if (!resolved) return std::nullopt;
        if (retry_on_eintr([&] { return sys.link_status(*resolved, target.status); }) != 0) {
            report.from_errno();
            return std::nullopt;
        }
        target.path = *resolved;
        target.dir = directory_of(*resolved);
    }
    if (target.status.kind != FileKind::kRegular) {
        report.not_a_regular_file(target.status.kind);
        return std::nullopt;
    }
    // No write bit is the read-only attribute, which holds for every user,
    // root included.
    if ((target.status.permissions & kAnyWrite) == 0) {
        report.cause("Read-only file");
        return std::nullopt;
    }
    if (retry_on_eintr([&] { return sys.may_write(target.path); }) != 0) {
        report.from_errno();
        return std::nullopt;
    }
    return target;
}

}  // namespace

std::optional<std::string> launcher_file_name(const std::string& key_name) {
    if (!is_valid_key_name(key_name)) return std::nullopt;
    return key_name + ".BAT";
}

ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys, FileFailure* why) {
    auto name = launcher_file_name(config.key_name);
    Report report(why, FileFailure::Action::kRead, name.value_or(config.key_name));
    if (!name) {
        report.cause(kNotALauncherName);
        return ReloadOutcome::kFailed;
    }
    FileStatus st;
    auto entry = find_dos_entry(sys, *name, st);
    if (!entry) {
        if (errno == ENOENT) return ReloadOutcome::kMissing;
        report.from_errno();
        return ReloadOutcome::kFailed;
    }
    report.file(*entry);

    Handle handle(sys, retry_on_eintr([&] { return sys.open(*entry, OpenPurpose::kRead, 0); }));
    if (!handle.valid()) {
        if (errno == ENOENT) return ReloadOutcome::kMissing;
        report.from_errno();
        return ReloadOutcome::kFailed;
    }

    // Only a regular file is read: a directory, a pipe or a device of
    // that name is a failure, never an endless or blocking read.
    if (retry_on_eintr([&] { return sys.status(handle.get(), st); }) != 0) {
        report.from_errno();
        return ReloadOutcome::kFailed;
    }
    if (st.kind != FileKind::kRegular) {
        report.not_a_regular_file(st.kind);
        return ReloadOutcome::kFailed;
    }

    static std::array<char, 128 * 1024> buffer;
    FirstLineScanner scanner;
    while (!scanner.done()) {
        auto n =
            retry_on_eintr([&] { return sys.read(handle.get(), buffer.data(), buffer.size()); });
        if (n < 0) {
            report.from_errno();
            return ReloadOutcome::kFailed;
        }
        if (n == 0) break;
        scanner.feed({buffer.data(), static_cast<std::size_t>(n)});
    }
    if (!scanner.saw_any_byte()) {
        report.cause("No line to read");
        return ReloadOutcome::kFailed;
    }
    handle.close();
    scanner.apply_to(config);
    return ReloadOutcome::kLoaded;
}

bool save_launcher(const LaunchConfig& config, SysCalls& sys, FileFailure* why) {
    auto name = launcher_file_name(config.key_name);
    Report report(why, FileFailure::Action::kWrite, name.value_or(config.key_name));
    if (!name) return report.cause(kNotALauncherName);
    const std::string line = launcher_line(config);

    FileStatus st;
    auto entry = find_dos_entry(sys, *name, st);
    if (!entry) {
        if (errno != ENOENT) return report.from_errno();
        return replace_atomically(sys, *name, ".", std::nullopt, line, report) == Replace::kDone;
    }
    report.file(*entry);
    auto target = find_save_target(sys, *entry, st, report);
    if (!target) return false;
    if (target->status.links > 1) return write_in_place(sys, target->path, line, report);
    switch (replace_atomically(sys, target->path, target->dir, target->status, line, report)) {
        case Replace::kDone: return true;
        case Replace::kFailed: return false;
        case Replace::kImpossible: break;
    }
    return write_in_place(sys, target->path, line, report);
}

std::string disk_error_line(const FileFailure& failure) {
    const char* verb = failure.action == FileFailure::Action::kRead ? "read" : "write";
    return "configqx: cannot " + std::string(verb) + " " + failure.file + ": " + failure.cause;
}

}  // namespace configqx
