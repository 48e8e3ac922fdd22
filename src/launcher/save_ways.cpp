#include "launcher/save_ways.h"

#include <algorithm>
#include <cerrno>

#include "launcher/dos_names.h"
#include "launcher/file_handle.h"
#include "launcher/launcher_format.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::uint32_t kNewFilePermissions = 0666;  // less the user's mask
constexpr std::int64_t kLeftoverAge = 5 * 60;        // seconds

// How much of the old file a save keeps, to put back where the drive did
// not keep the new line; the old line is in it. The DOS build, whose data
// shares one 64 KB segment, keeps less.
#if CONFIGQX_DOS_FILE_SYSTEM
constexpr std::uint64_t kKeptBytes = 512;
#else
constexpr std::uint64_t kKeptBytes = 64 * 1024;
#endif

// Why a save fails whose line the drive did not keep, as a read through a
// handle of its own showed.
constexpr const char* kNotKept = "The drive did not keep what was written";

// Whether `name` in `folder` holds `bytes`, read through a new handle, so
// that the drive is asked again rather than the writer's buffers (a DOSBox
// folder mount on a full host disk, or a FUSE driver, reports a write done
// that the disk refused). With `whole`, nothing may follow them.
bool read_back(SysCalls& sys, int folder, const std::string& name, std::string_view bytes,
               bool whole, FirstCause& report) {
    Handle reading(sys,
                   retry_on_eintr([&] { return sys.open(folder, name, OpenPurpose::kRead, 0); }));
    if (!reading.valid()) return report.from_errno();
    std::string held;
    // One byte more shows a file that is longer.
    if (!read_start(sys, reading.get(), bytes.size() + (whole ? 1 : 0), held)) {
        return report.from_errno();
    }
    return held == bytes || report.cause(kNotKept);
}

bool read_back(SysCalls& sys, int folder, const std::string& name, std::string_view line,
               FirstCause& report) {
    return read_back(sys, folder, name, line, true, report);
}

// Syncs the open folder `folder`, so that a rename in it lasts.
bool sync_folder(SysCalls& sys, const Handle& folder, FirstCause& report) {
    // Some file systems cannot sync a directory; that is no failure.
    if (retry_on_eintr([&] { return sys.sync(folder.get()); }) != 0 && errno != EINVAL) {
        return report.from_errno();
    }
    return true;
}

// Syncs the open folder `folder` and closes it.
bool sync_directory(SysCalls& sys, Handle& folder, FirstCause& report) {
    return sync_folder(sys, folder, report) && (folder.close() || report.from_errno());
}

// No room for a second copy of the file (a full disk or quota): the write
// in place needs none where the new line fits the old file's room.
bool no_room(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

// A folder that the user may not read (so it cannot be synced) or that takes
// no new file: an existing file that may be written is written in place.
Replace in_place_or_failed(const std::optional<FileStatus>& old, FirstCause& report) {
    if (old && (errno == EACCES || errno == EPERM)) return Replace::kWriteInPlace;
    report.from_errno();
    return Replace::kFailed;
}

// Where a file system keeps no Unix permission bits (FAT, many network
// shares), setting them fails with one of these; the save goes on.
bool keeps_no_permissions(int error) {
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

// Removes the temporary files of killed saves: only what a save can have
// made, which is a regular file of one name, spelt as temp_name() spells
// them, of the owner the folder gives the user's new files (`made`, the
// save's own temporary file, so also where the volume keeps no owners),
// no longer than a launcher line (a longer one is the user's own under
// such a name), and older than kLeftoverAge by the clock of the file system that stamped
// `made`. Best effort: a save never fails for them.
void remove_leftovers(SysCalls& sys, int folder, const std::string& own, const FileStatus& made) {
    auto names = retry_on_eintr([&] { return sys.list_directory(folder); });
    if (!names) return;
    for (const auto& name : *names) {
        if (!is_temp_name(name) || name == own) continue;
        FileStatus st;
        if (sys.link_status(folder, name, st) != 0) continue;
        if (st.kind == FileKind::kRegular && st.links == 1 && st.owner == made.owner &&
            st.size <= longest_launcher_line() && made.modified - st.modified > kLeftoverAge) {
            sys.remove(folder, name);
        }
    }
}

// A new file of a temporary name in an open folder, removed again unless it
// was renamed.
class TemporaryFile {
  public:
    TemporaryFile(SysCalls& sys, int folder) : sys_(sys), folder_(folder), handle_(sys, -1) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (handle_.valid()) handle_.close();
        // Our own file, never the launcher file.
        if (!name_.empty() && !renamed_) {
            retry_on_eintr([&] { return sys_.remove(folder_, name_); });
        }
    }
    // False with errno set when no new file could be made. A name that is
    // taken is tried again with another.
    bool create(std::uint32_t permissions) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = temp_name(sys_);
            int raw = retry_on_eintr(
                [&] { return sys_.open(folder_, name, OpenPurpose::kCreateNew, permissions); });
            if (raw >= 0) {
                name_ = std::move(name);
                handle_.reset(raw);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    Handle& handle() { return handle_; }
    const std::string& name() const { return name_; }
    bool rename_to(const std::string& name) {
        if (retry_on_eintr([&] { return sys_.rename(folder_, name_, name); }) != 0) return false;
        renamed_ = true;
        return true;
    }

  private:
    SysCalls& sys_;
    int folder_;
    Handle handle_;
    std::string name_;
    bool renamed_ = false;
};

// The first `count` bytes of the file `file` open for the write in place,
// to put back should the write fail. They are read through a handle of
// their own: a FUSE FAT driver puts a write after a read on one handle in
// the wrong place.
bool read_old_start(SysCalls& sys, const FolderEntry& place, const FileStatus& file,
                    std::size_t count, std::string& old, FirstCause& report) {
    Handle reading(sys, retry_on_eintr([&] {
                       return sys.open(place.folder.get(), place.name, OpenPurpose::kRead, 0);
                   }));
    if (!reading.valid()) return report.from_errno();
    FileStatus st;
    if (retry_on_eintr([&] { return sys.status(reading.get(), st); }) != 0) {
        return report.from_errno();
    }
    if (st.volume != file.volume || st.file_number != file.file_number) {
        return report.cause("File replaced during the save");
    }
    return read_start(sys, reading.get(), count, old) || report.from_errno();
}

// Puts `content` under the place's name: a temporary file, given the old
// file's owner, group and permission bits, written, synced, read back and
// renamed over it; then the folder `folder` is synced. `first` for the
// save's own line, whose temporary file also clears away those of killed
// saves.
Replace put_by_rename(SysCalls& sys, const FolderEntry& place, Handle& folder,
                      std::string_view content, bool first, FirstCause& report) {
    const std::optional<FileStatus>& old = place.status;
    const std::uint32_t wanted = old ? old->permissions : kNewFilePermissions;
    TemporaryFile temp(sys, place.folder.get());
    if (!temp.create(wanted & 0777)) {
        if (old && no_room(errno)) return Replace::kWriteInPlace;
        return in_place_or_failed(old, report);
    }
    const int handle = temp.handle().get();
    FileStatus made;
    if (retry_on_eintr([&] { return sys.status(handle, made); }) != 0) {
        report.from_errno();
        return Replace::kFailed;
    }
    // Never through a link: that may lead into a folder others share.
    if (first && !place.through_link) {
        remove_leftovers(sys, place.folder.get(), temp.name(), made);
    }
    if (old && (made.owner != old->owner || made.group != old->group) &&
        retry_on_eintr([&] { return sys.set_owner(handle, old->owner, old->group); }) != 0) {
        return Replace::kWriteInPlace;
    }
    // After set_owner, which clears set-id bits; creation never sets them.
    // A new file keeps what its creation gave: the usual bits less the mask.
    if (old && made.permissions != wanted &&
        retry_on_eintr([&] { return sys.set_permissions(handle, wanted); }) != 0 &&
        !keeps_no_permissions(errno)) {
        report.from_errno();
        return Replace::kFailed;
    }
    // Where the temporary file finds no room, an old file may still take the
    // line in place; any other failure is one.
    auto temp_file_failed = [&](bool no_room_left) {
        if (old && no_room_left) return Replace::kWriteInPlace;
        report.from_errno();
        return Replace::kFailed;
    };
    // A FUSE FAT driver refuses a write on a full volume with EPERM.
    if (!write_all_at(sys, handle, content)) {
        return temp_file_failed(no_room(errno) || errno == EPERM);
    }
    if (retry_on_eintr([&] { return sys.sync(handle); }) != 0 || !temp.handle().close()) {
        return temp_file_failed(no_room(errno));
    }
    if (!read_back(sys, place.folder.get(), temp.name(), content, report)) return Replace::kFailed;
    if (!temp.rename_to(place.name)) return temp_file_failed(no_room(errno));
    return sync_folder(sys, folder, report) ? Replace::kDone : Replace::kFailed;
}

}  // namespace

Replace replace_atomically(SysCalls& sys, const FolderEntry& place, std::string_view line,
                           FirstCause& report) {
    const std::optional<FileStatus>& old = place.status;
    // Opened first, as the very folder the walk reached: where it cannot be
    // read to sync it, nothing is changed.
    Handle folder(sys, retry_on_eintr([&] {
                      return sys.open(place.folder.get(), ".", OpenPurpose::kFolderToSync, 0);
                  }));
    if (!folder.valid()) return in_place_or_failed(old, report);
    std::string kept;
    if (old && !read_old_start(sys, place, *old, std::min(old->size, kKeptBytes), kept, report)) {
        return Replace::kFailed;
    }
    const Replace done = put_by_rename(sys, place, folder, line, true, report);
    if (done != Replace::kDone) return done;
    if (read_back(sys, place.folder.get(), place.name, line, report)) {
        return folder.close() || report.from_errno() ? Replace::kDone : Replace::kFailed;
    }
    // The drive did not keep the line under the file's name: the old bytes
    // go back the same way, or a new file goes again.
    if (old) {
        if (put_by_rename(sys, place, folder, kept, false, report) == Replace::kDone) {
            read_back(sys, place.folder.get(), place.name, kept, kept.size() == old->size, report);
        }
    } else if (retry_on_eintr([&] { return sys.remove(place.folder.get(), place.name); }) == 0) {
        sync_folder(sys, folder, report);
    }
    return Replace::kFailed;
}

bool write_in_place(SysCalls& sys, const FolderEntry& place, std::string_view line,
                    FirstCause& report) {
    Handle handle(sys, retry_on_eintr([&] {
                      return sys.open(place.folder.get(), place.name, OpenPurpose::kWriteInPlace,
                                      0);
                  }));
    if (!handle.valid()) return report.from_errno();
    FileStatus st;
    if (retry_on_eintr([&] { return sys.status(handle.get(), st); }) != 0) {
        return report.from_errno();
    }
    if (st.kind != FileKind::kRegular) return report.not_a_regular_file(st.kind);
    std::string old;
    if (!read_old_start(sys, place, st, std::min(st.size, kKeptBytes), old, report)) return false;
    // Cut only what is longer than the line: a FUSE FAT driver refuses a
    // truncate that does not shorten.
    bool written = write_all_at(sys, handle.get(), line);
    bool cut = false;
    if (written && st.size > line.size()) {
        cut = retry_on_eintr([&] { return sys.truncate(handle.get(), line.size()); }) == 0;
        written = cut;
    }
    if (written) {
        // A failed sync or close leaves the new line, which may not last:
        // a failure. Closed before the read back, since some drives (a
        // DOSBox folder mount) hand a write to the disk only then.
        if (retry_on_eintr([&] { return sys.sync(handle.get()); }) != 0 || !handle.close()) {
            return report.from_errno();
        }
        if (read_back(sys, place.folder.get(), place.name, line, report)) return true;
        // Opened again for the put-back: the very file, or nothing is done.
        handle.reset(retry_on_eintr([&] {
            return sys.open(place.folder.get(), place.name, OpenPurpose::kWriteInPlace, 0);
        }));
        FileStatus again;
        if (!handle.valid() ||
            retry_on_eintr([&] { return sys.status(handle.get(), again); }) != 0 ||
            again.volume != st.volume || again.file_number != st.file_number) {
            return false;
        }
    } else {
        report.from_errno();
    }
    // Put back what the line covered, and the old length: the file then
    // holds what it held (its first kKeptBytes, where it was cut and longer).
    write_all_at(sys, handle.get(), old, ShortWrites::kGoOn);
    const std::uint64_t length = cut ? old.size() : st.size;
    FileStatus now;
    if (retry_on_eintr([&] { return sys.status(handle.get(), now); }) == 0 && now.size != length) {
        retry_on_eintr([&] { return sys.truncate(handle.get(), length); });
    }
    retry_on_eintr([&] { return sys.sync(handle.get()); });
    handle.close();
    read_back(sys, place.folder.get(), place.name, old, length == old.size(), report);
    return false;
}

bool replace_by_backup(SysCalls& sys, const FolderEntry& place, std::string_view line,
                       FirstCause& report) {
    const int at = place.folder.get();
    Handle folder(sys,
                  retry_on_eintr([&] { return sys.open(at, ".", OpenPurpose::kFolderToSync, 0); }));
    if (!folder.valid()) return report.from_errno();
    // A host folder of DOSBox's with a second file of the name (in another
    // letter case): the renames would leave the old one without its name.
    FileStatus second;
    if (place.status && sys.link_status(at, second_host_file_name(place.name), second) == 0) {
        return write_in_place(sys, place, line, report);
    }
    // The old file's hidden and system attributes, from the new file's
    // making on, so that no moment shows the file without them (a DOS may
    // ignore a change of them later, as DOSBox 0.74 does).
    sys.set_new_file_attributes(place.status ? place.status->dos_attributes : 0);
    TemporaryFile temp(sys, at);
    if (!temp.create(kNewFilePermissions)) {
        // A folder that takes no new entry (a full root folder, whose
        // failure DOS names as it likes): an old file takes the line in place.
        if (place.status) return write_in_place(sys, place, line, report);
        return report.from_errno();
    }
    const int handle = temp.handle().get();
    FileStatus made;
    if (retry_on_eintr([&] { return sys.status(handle, made); }) != 0) return report.from_errno();
    remove_leftovers(sys, at, temp.name(), made);
    if (!write_all_at(sys, handle, line)) {
        // No cluster for the new file: the old file's own take the line.
        if (place.status && no_room(errno)) return write_in_place(sys, place, line, report);
        return report.from_errno();
    }
    if (retry_on_eintr([&] { return sys.sync(handle); }) != 0 || !temp.handle().close() ||
        !read_back(sys, at, temp.name(), line, report)) {
        return report.from_errno();
    }
    const std::string backup = backup_name(place.name);
    // The old file back under its name, at once, where the new one could
    // not take it: DOS then finds the old line until the next save.
    auto put_back = [&] {
        if (place.status && sys.rename(at, backup, place.name) == 0) sys.sync(folder.get());
        return false;
    };
    if (place.status) {
        // A backup is only left by a save cut short after its new line was
        // in place: the file is complete without it.
        if (sys.remove(at, backup) != 0 && errno != ENOENT) return report.from_errno();
        if (retry_on_eintr([&] { return sys.rename(at, place.name, backup); }) != 0) {
            return report.from_errno();
        }
        // The backup's name on disk before the new file takes the file's:
        // DOS may write its buffers of the folder in any order.
        if (retry_on_eintr([&] { return sys.sync(folder.get()); }) != 0 && errno != EINVAL) {
            report.from_errno();
            return put_back();
        }
    }
    if (!temp.rename_to(place.name)) {
        report.from_errno();
        return put_back();
    }
    if (!read_back(sys, at, place.name, line, report)) {
        // The file of that name is the new one, which the drive did not
        // keep: it goes, and the old one has the name again.
        if (sys.remove(at, place.name) != 0) return false;
        put_back();
        FileStatus back;
        if (place.status &&
            (sys.link_status(at, place.name, back) != 0 || back.size != place.status->size)) {
            return report.cause(kNotKept);
        }
        return false;
    }
    if (place.status) {
        // The new name on disk before the backup's goes, for the same
        // reason: else a cut could leave the line under neither name.
        if (retry_on_eintr([&] { return sys.sync(folder.get()); }) != 0 && errno != EINVAL) {
            return report.from_errno();  // the new line is in place; the backup stays
        }
        // A backup that cannot go now goes next time.
        sys.remove(at, backup);
    }
    return sync_directory(sys, folder, report);
}

bool finish_interrupted_replace(SysCalls& sys, int folder, const std::string& name) {
    const std::string backup = backup_name(name);
    FileStatus st;
    if (sys.link_status(folder, backup, st) != 0) return errno == ENOENT;
    if (st.kind != FileKind::kRegular) return true;
    if (sys.link_status(folder, name, st) == 0) return true;
    if (errno != ENOENT) return false;
    return retry_on_eintr([&] { return sys.rename(folder, backup, name); }) == 0;
}

}  // namespace configqx
