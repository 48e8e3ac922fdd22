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

// How much of the launcher file one read takes. The DOS build, whose code,
// data and stack share one 64 KB segment, takes less.
#ifndef CONFIGQX_READ_CHUNK
#define CONFIGQX_READ_CHUNK (128 * 1024)
#endif

namespace configqx {
namespace {

// Why a key combination name has no launcher file.
constexpr const char* kNotALauncherName = "Not a launcher file name";

constexpr std::uint32_t kAnyWrite = 0222;

// How long a save waits for another program's save of the same file.
constexpr int kLockWaitMs = 2000;

// Holds off other programs' saves in the place's folder while this one
// runs (`lock` keeps it), and takes the place's status again: a save this
// one waited for may have replaced the file.
bool take_lock(SysCalls& sys, FolderEntry& place, Handle& lock, FirstCause& report) {
    int held;
    do {
        held = sys.lock(place.folder.get(), place.name, kLockWaitMs);
    } while (held == -1 && errno == EINTR);
    if (held == -1) {
        if (errno == EWOULDBLOCK || errno == EAGAIN) {
            return report.cause("Another program is saving this file");
        }
        return report.from_errno();
    }
    lock.reset(held);
    FileStatus st;
    if (retry_on_eintr([&] { return sys.link_status(place.folder.get(), place.name, st); }) == 0) {
        place.status = st;
    } else if (errno == ENOENT) {
        place.status.reset();
    } else {
        return report.from_errno();
    }
    return true;
}

// An access control list or extended attributes, which a new file would
// not get; where that cannot be told, the file is written in place too.
bool has_more_than_bits(SysCalls& sys, const FolderEntry& place) {
    return retry_on_eintr(
               [&] { return sys.has_extra_attributes(place.folder.get(), place.name); }) != 0;
}

// Checks that the place the walk reached is a file the user may write.
bool may_save_over(SysCalls& sys, const FolderEntry& place, FirstCause& report) {
    const FileStatus& st = *place.status;
    if (st.kind != FileKind::kRegular) return report.not_a_regular_file(st.kind);
    // No write bit is the read-only attribute, which holds for every user,
    // root included.
    if ((st.permissions & kAnyWrite) == 0) return report.cause("Read-only file");
    if (retry_on_eintr([&] { return sys.may_write(place.folder.get(), place.name); }) != 0) {
        return report.from_errno();
    }
    return true;
}

}  // namespace

std::optional<std::string> launcher_file_name(const std::string& key_name) {
    if (!is_valid_key_name(key_name)) return std::nullopt;
    return key_name + ".BAT";
}

ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys, FileFailure* why) {
    auto name = launcher_file_name(config.key_name);
    FirstCause report(sys, why, FileFailure::Action::kRead, name.value_or(config.key_name));
    if (!name) {
        report.cause(kNotALauncherName);
        return ReloadOutcome::kFailed;
    }
    if (on_dos_file_system(sys) && !finish_interrupted_replace(sys, kCurrentFolder, *name)) {
        report.from_errno();
        return ReloadOutcome::kFailed;
    }
    FileStatus st;
    auto entry = find_dos_entry(sys, kCurrentFolder, *name, st);
    if (!entry) {
        if (errno == ENOENT) return ReloadOutcome::kMissing;
        report.from_errno();
        return ReloadOutcome::kFailed;
    }
    report.file(*entry);

    // Read where a save would write, walked to as the save walks: what the
    // save would refuse is not read, and what is no regular file is never
    // opened (a link to a serial port, say).
    std::optional<FolderEntry> place;
    if (!on_dos_file_system(sys)) {
        Handle here(sys, retry_on_eintr([&] {
                        return sys.open(kCurrentFolder, ".", OpenPurpose::kFolder, 0);
                    }));
        if (!here.valid()) {
            report.from_errno();
            return ReloadOutcome::kFailed;
        }
        place = follow_links(sys, std::move(here), *entry, report);
        if (!place) return ReloadOutcome::kFailed;
        if (!place->status) return ReloadOutcome::kMissing;
        if (place->status->kind != FileKind::kRegular) {
            report.not_a_regular_file(place->status->kind);
            return ReloadOutcome::kFailed;
        }
    }
    const int at = place ? place->folder.get() : kCurrentFolder;
    const std::string& file = place ? place->name : *entry;
    Handle handle(sys, retry_on_eintr([&] { return sys.open(at, file, OpenPurpose::kRead, 0); }));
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

    static std::array<char, CONFIGQX_READ_CHUNK> buffer;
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
    FirstCause report(sys, why, FileFailure::Action::kWrite, name.value_or(config.key_name));
    if (!name) return report.cause(kNotALauncherName);
    const std::string line = launcher_line(config);

    Handle here(sys, retry_on_eintr(
                         [&] { return sys.open(kCurrentFolder, ".", OpenPurpose::kFolder, 0); }));
    if (!here.valid()) return report.from_errno();
    FileStatus st;
    auto entry = find_dos_entry(sys, here.get(), *name, st);
    if (entry) {
        report.file(*entry);
    } else if (errno != ENOENT) {
        return report.from_errno();
    }
    Handle lock(sys, kNoLock);
    if (on_dos_file_system(sys)) {
        // No links, and a rename cannot replace a file.
        FolderEntry place{std::move(here), entry.value_or(*name), std::nullopt};
        if (!take_lock(sys, place, lock, report)) return false;
        if (place.status && !may_save_over(sys, place, report)) return false;
        if (auto why = sys.no_new_file(place.folder.get(), line.size())) {
            if (!place.status) return report.cause(*why);
            return write_in_place(sys, place, line, report);
        }
        return replace_by_backup(sys, place, line, report);
    }
    // A new file, or one a link names but that is not there yet, is made
    // by the atomic creation.
    auto place = follow_links(sys, std::move(here), entry.value_or(*name), report);
    if (!place) return false;
    // The kernel makes no file where a link's text ends in '/'.
    if (place->names_folder) {
        errno = EISDIR;
        return report.from_errno();
    }
    if (!take_lock(sys, *place, lock, report)) return false;
    if (place->status && !may_save_over(sys, *place, report)) return false;
    if (auto why = sys.no_new_file(place->folder.get(), line.size())) {
        if (!place->status) return report.cause(*why);
        return write_in_place(sys, *place, line, report);
    }
    if (!place->status) return replace_atomically(sys, *place, line, report) == Replace::kDone;
    if (place->status->links > 1 || has_more_than_bits(sys, *place)) {
        return write_in_place(sys, *place, line, report);
    }
    switch (replace_atomically(sys, *place, line, report)) {
        case Replace::kDone: return true;
        case Replace::kFailed: return false;
        case Replace::kWriteInPlace: break;
    }
    return write_in_place(sys, *place, line, report);
}

}  // namespace configqx
