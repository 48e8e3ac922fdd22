#include "config/launcher_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "config/launcher_format.h"
#include "retry_on_eintr.h"

namespace configqx {
namespace {

constexpr std::uint32_t kAnyWrite = 0222;
constexpr std::uint32_t kOthersWrite = 0002;
constexpr std::uint32_t kSticky = 01000;
constexpr std::uint32_t kNewFilePermissions = 0666;  // less the user's mask
constexpr std::int64_t kLeftoverAge = 5 * 60;        // seconds
constexpr std::string_view kTempPrefix = "~CQ";
constexpr std::string_view kTempSuffix = ".TMP";
constexpr std::size_t kTempRandom = 5;  // "~CQ" and 5 make an 8-character stem
constexpr std::string_view kDosCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Records the first cause of a failure, for the line after the screen.
class Report {
  public:
    Report(FileFailure* out, FileFailure::Action action, std::string file) : out_(out) {
        if (out_) *out_ = FileFailure{action, std::move(file), ""};
    }
    void file(const std::string& name) {
        if (out_) out_->file = name;
    }
    // The cause errno names; call it before anything else can change errno.
    bool from_errno() { return cause(std::strerror(errno)); }
    bool cause(const std::string& text) {
        if (out_ && out_->cause.empty()) out_->cause = text;
        return false;
    }
    bool not_a_regular_file(FileKind kind) {
        return cause(kind == FileKind::kDirectory ? std::strerror(EISDIR) : "Not a regular file");
    }

  private:
    FileFailure* out_;
};

// Owns one handle; closes it unless it was closed explicitly.
class Handle {
  public:
    Handle(SysCalls& sys, int handle) : sys_(sys), handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ >= 0) sys_.close(handle_);
    }
    int get() const { return handle_; }
    bool valid() const { return handle_ >= 0; }
    void reset(int handle) {
        if (handle_ >= 0) sys_.close(handle_);
        handle_ = handle;
    }
    // Closes and reports whether the close succeeded. On Linux the handle
    // is gone after EINTR too, so it is not closed twice.
    bool close() {
        int handle = handle_;
        handle_ = -1;
        return sys_.close(handle) == 0 || errno == EINTR;
    }

  private:
    SysCalls& sys_;
    int handle_;
};

bool write_all_at(SysCalls& sys, int handle, std::string_view data) {
    std::uint64_t offset = 0;
    while (!data.empty()) {
        auto n =
            retry_on_eintr([&] { return sys.write_at(handle, offset, data.data(), data.size()); });
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        offset += static_cast<std::uint64_t>(n);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + "/" + name;
}

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool is_temp_name(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempRandom + kTempSuffix.size()) return false;
    if (!equal_ignoring_case(name.substr(0, kTempPrefix.size()), kTempPrefix)) return false;
    if (!equal_ignoring_case(name.substr(name.size() - kTempSuffix.size()), kTempSuffix))
        return false;
    auto stem = name.substr(kTempPrefix.size(), kTempRandom);
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return kDosCharacters.find(upper(c)) != std::string_view::npos;
    });
}

std::string temp_name() {
    std::random_device device;
    std::string name(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandom; ++i) {
        name += kDosCharacters[device() % kDosCharacters.size()];
    }
    return name += kTempSuffix;
}

// The entry that is the launcher file `name` in the current directory, with
// its status; nothing with errno set (ENOENT: there is none).
std::optional<std::string> find_entry(SysCalls& sys, const std::string& name, FileStatus& st) {
    if (retry_on_eintr([&] { return sys.link_status(name, st); }) == 0) return name;
    if (errno != ENOENT) return std::nullopt;
    auto names = retry_on_eintr([&] { return sys.list_directory("."); });
    if (!names) {
        // A folder that may not be listed shows no variant: the name is absent.
        if (errno == EACCES) errno = ENOENT;
        return std::nullopt;
    }
    std::vector<std::string> variants;
    for (auto& entry : *names) {
        if (equal_ignoring_case(entry, name)) variants.push_back(entry);
    }
    std::sort(variants.begin(), variants.end());
    for (const auto& variant : variants) {
        if (retry_on_eintr([&] { return sys.link_status(variant, st); }) == 0) return variant;
        if (errno != ENOENT) return std::nullopt;
    }
    errno = ENOENT;
    return std::nullopt;
}

// The regular file a save writes: the entry itself or what its link names.
struct SaveTarget {
    std::string path;
    std::string dir;
    FileStatus status;
};

// A link in a sticky folder that others may write is followed only when it
// belongs to the user or to the folder's owner, so that nobody can plant a
// link there that makes the save overwrite a file elsewhere.
bool may_follow(SysCalls& sys, const FileStatus& link, Report& report) {
    FileStatus folder;
    if (retry_on_eintr([&] { return sys.path_status(".", folder); }) != 0)
        return report.from_errno();
    const bool shared = (folder.permissions & kSticky) && (folder.permissions & kOthersWrite);
    if (!shared || link.owner == sys.user() || link.owner == folder.owner) return true;
    return report.cause("Link in a shared folder owned by another user");
}

std::optional<SaveTarget> find_save_target(SysCalls& sys, const std::string& entry,
                                           const FileStatus& st, Report& report) {
    SaveTarget target{entry, ".", st};
    if (st.kind == FileKind::kLink) {
        if (!may_follow(sys, st, report)) return std::nullopt;
        auto resolved = retry_on_eintr([&] { return sys.real_path(entry); });
        if (!resolved ||
            retry_on_eintr([&] { return sys.path_status(*resolved, target.status); }) != 0) {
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

bool sync_directory(SysCalls& sys, const std::string& dir, Report& report) {
    Handle handle(sys, retry_on_eintr([&] { return sys.open(dir, OpenPurpose::kDirectory, 0); }));
    if (!handle.valid()) return report.from_errno();
    // Some file systems cannot sync a directory; that is no failure.
    if (retry_on_eintr([&] { return sys.sync(handle.get()); }) != 0 && errno != EINVAL) {
        return report.from_errno();
    }
    return handle.close() || report.from_errno();
}

// Where a file system keeps no Unix permission bits (FAT, many network
// shares), setting them fails with one of these; the save goes on.
bool keeps_no_permissions(int error) {
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

// Removes the temporary files of killed saves: those of the program's own
// pattern, regular, and older than kLeftoverAge by the clock of the file
// system that stamped `now`. Best effort: a save never fails for them.
void remove_leftovers(SysCalls& sys, const std::string& dir, const std::string& own,
                      std::int64_t now) {
    auto names = retry_on_eintr([&] { return sys.list_directory(dir); });
    if (!names) return;
    for (const auto& name : *names) {
        if (!is_temp_name(name) || name == own) continue;
        FileStatus st;
        const std::string path = join(dir, name);
        if (sys.link_status(path, st) != 0) continue;
        if (st.kind == FileKind::kRegular && now - st.modified > kLeftoverAge) sys.remove(path);
    }
}

// A new file of a temporary name, removed again unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(SysCalls& sys) : sys_(sys), handle_(sys, -1) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (handle_.valid()) handle_.close();
        if (!path_.empty()) sys_.remove(path_);  // our own file, never the launcher file
    }
    // False with errno set when no new file could be made.
    bool create(const std::string& dir, std::uint32_t permissions) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = temp_name();
            std::string path = join(dir, name);
            int raw = retry_on_eintr(
                [&] { return sys_.open(path, OpenPurpose::kCreateNew, permissions); });
            if (raw >= 0) {
                name_ = std::move(name);
                path_ = std::move(path);
                handle_.reset(raw);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    Handle& handle() { return handle_; }
    const std::string& name() const { return name_; }
    bool rename_to(const std::string& path) {
        if (retry_on_eintr([&] { return sys_.rename(path_, path); }) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    SysCalls& sys_;
    Handle handle_;
    std::string name_;
    std::string path_;
};

enum class Replace { kDone, kFailed, kImpossible };

// The atomic replace of `path` (or its creation, without `old`).
Replace replace(SysCalls& sys, const std::string& path, const std::string& dir,
                const std::optional<FileStatus>& old, std::string_view line, Report& report) {
    const std::uint32_t wanted = old ? old->permissions : kNewFilePermissions;
    TemporaryFile temp(sys);
    if (!temp.create(dir, wanted & 0777)) {
        // A folder that takes no new file, with a file that may be written.
        if (old && (errno == EACCES || errno == EPERM)) return Replace::kImpossible;
        report.from_errno();
        return Replace::kFailed;
    }
    const int handle = temp.handle().get();
    FileStatus made;
    if (retry_on_eintr([&] { return sys.status(handle, made); }) != 0) {
        report.from_errno();
        return Replace::kFailed;
    }
    remove_leftovers(sys, dir, temp.name(), made.modified);
    if (old && (made.owner != old->owner || made.group != old->group) &&
        retry_on_eintr([&] { return sys.set_owner(handle, old->owner, old->group); }) != 0) {
        return Replace::kImpossible;
    }
    // After set_owner, which clears set-id bits; creation never sets them.
    // A new file keeps what its creation gave: the usual bits less the mask.
    if (old && made.permissions != wanted &&
        retry_on_eintr([&] { return sys.set_permissions(handle, wanted); }) != 0 &&
        !keeps_no_permissions(errno)) {
        report.from_errno();
        return Replace::kFailed;
    }
    const bool written = write_all_at(sys, handle, line) &&
                         retry_on_eintr([&] { return sys.sync(handle); }) == 0 &&
                         temp.handle().close() && temp.rename_to(path);
    if (!written) {
        report.from_errno();
        return Replace::kFailed;
    }
    return sync_directory(sys, dir, report) ? Replace::kDone : Replace::kFailed;
}

// Reads up to `count` bytes from the start of the file.
bool read_start(SysCalls& sys, int handle, std::size_t count, std::string& out) {
    out.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        auto n = retry_on_eintr([&] { return sys.read(handle, out.data() + got, count - got); });
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

// The write in place, which keeps the file's owner, group, permission bits
// and every name it has.
bool write_in_place(SysCalls& sys, const SaveTarget& target, std::string_view line,
                    Report& report) {
    Handle handle(
        sys, retry_on_eintr([&] { return sys.open(target.path, OpenPurpose::kWriteInPlace, 0); }));
    if (!handle.valid()) return report.from_errno();
    FileStatus st;
    if (retry_on_eintr([&] { return sys.status(handle.get(), st); }) != 0) {
        return report.from_errno();
    }
    if (st.kind != FileKind::kRegular) return report.not_a_regular_file(st.kind);
    std::string old;
    if (!read_start(sys, handle.get(), line.size(), old)) return report.from_errno();
    if (!write_all_at(sys, handle.get(), line) ||
        retry_on_eintr([&] { return sys.truncate(handle.get(), line.size()); }) != 0) {
        report.from_errno();
        // Put back what the line covered: the file then holds what it held.
        write_all_at(sys, handle.get(), old);
        retry_on_eintr([&] { return sys.truncate(handle.get(), st.size); });
        return false;
    }
    if (retry_on_eintr([&] { return sys.sync(handle.get()); }) != 0) return report.from_errno();
    return handle.close() || report.from_errno();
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
        report.cause("Not a launcher file name");
        return ReloadOutcome::kFailed;
    }
    FileStatus st;
    auto entry = find_entry(sys, *name, st);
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
    if (!name) return report.cause("Not a launcher file name");
    const std::string line = launcher_line(config);

    FileStatus st;
    auto entry = find_entry(sys, *name, st);
    if (!entry) {
        if (errno != ENOENT) return report.from_errno();
        return replace(sys, *name, ".", std::nullopt, line, report) == Replace::kDone;
    }
    report.file(*entry);
    auto target = find_save_target(sys, *entry, st, report);
    if (!target) return false;
    if (target->status.links > 1) return write_in_place(sys, *target, line, report);
    switch (replace(sys, target->path, target->dir, target->status, line, report)) {
        case Replace::kDone: return true;
        case Replace::kFailed: return false;
        case Replace::kImpossible: break;
    }
    return write_in_place(sys, *target, line, report);
}

}  // namespace configqx
