#include "posix/posix_sys_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>
#include <string>

#include "posix/mount_table.h"

namespace configqx {
namespace {

// A folder is walked through with a handle that needs only the right to
// pass through it, where the system has such handles.
#ifdef O_PATH
constexpr int kPassThrough = O_PATH;
#else
constexpr int kPassThrough = O_RDONLY;
#endif

int flags_for(OpenPurpose purpose) {
    switch (purpose) {
        case OpenPurpose::kRead: return O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        case OpenPurpose::kCreateNew:
            return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        case OpenPurpose::kWriteInPlace:
            return O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        case OpenPurpose::kFolder: return kPassThrough | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        case OpenPurpose::kFolderToSync: return O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    }
    return O_RDONLY;
}

int folder_of(int at) {
    return at == kCurrentFolder ? AT_FDCWD : at;
}

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::kRegular;
    if (S_ISDIR(mode)) return FileKind::kDirectory;
    if (S_ISLNK(mode)) return FileKind::kLink;
    return FileKind::kOther;
}

int describe(int rc, const struct stat& raw, FileStatus& st) {
    if (rc != 0) return rc;
    st.kind = kind_of(raw.st_mode);
    st.permissions = raw.st_mode & 07777;
    st.owner = raw.st_uid;
    st.group = raw.st_gid;
    st.links = raw.st_nlink;
    st.size = static_cast<std::uint64_t>(raw.st_size);
    st.modified = raw.st_mtime;
    st.volume = raw.st_dev;
    st.file_number = raw.st_ino;
    return 0;
}

// Opens the existing regular file `name` in `at`, without following a link
// and without ever opening anything else (a device a neighbour put in its
// place is only looked at): to read where the user may, else to write,
// which changes nothing without O_TRUNC. -1 with errno set.
int open_regular(int at, const std::string& name) {
    const int look = ::openat(folder_of(at), name.c_str(), kPassThrough | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0) return -1;
    struct stat raw {};
    if (::fstat(look, &raw) != 0 || !S_ISREG(raw.st_mode)) {
        ::close(look);
        errno = EINVAL;
        return -1;
    }
    // Opened again through the handle that was looked at, so it is that file.
    const std::string again = "/proc/self/fd/" + std::to_string(look);
    constexpr int kOpen = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Without /proc this fails (ENOENT): nothing is opened by its name.
    auto open_as = [&](int mode) { return ::open(again.c_str(), mode | kOpen); };
    int fd = open_as(O_RDONLY);
    if (fd < 0 && errno == EACCES) fd = open_as(O_WRONLY);
    const int error = errno;
    ::close(look);
    errno = error;
    return fd;
}

// Opens `name` in `at` to read where it is a regular file; anything else
// (a link, a folder, a pipe, a device) gets a handle that only gives its
// status, so that opening a serial port, say, never raises its lines.
// Without /proc, a regular file is opened by its name again, kept only
// when it is still that file.
int open_to_read(int at, const std::string& name) {
    const int look = ::openat(folder_of(at), name.c_str(), kPassThrough | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0) return -1;
    struct stat raw {};
    if (::fstat(look, &raw) != 0) {
        const int error = errno;
        ::close(look);
        errno = error;
        return -1;
    }
    if (!S_ISREG(raw.st_mode)) return look;
    constexpr int kRead = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const std::string again = "/proc/self/fd/" + std::to_string(look);
    int fd = ::open(again.c_str(), kRead);
    if (fd < 0 && errno == ENOENT) {
        fd = ::openat(folder_of(at), name.c_str(), kRead | O_NOFOLLOW);
        struct stat now {};
        if (fd >= 0 &&
            (::fstat(fd, &now) != 0 || now.st_dev != raw.st_dev || now.st_ino != raw.st_ino)) {
            ::close(fd);
            fd = -1;
            errno = ENOENT;  // replaced meanwhile
        }
    }
    const int error = errno;
    ::close(look);
    errno = error;
    return fd;
}

std::int64_t now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int PosixSysCalls::open(int at, const std::string& name, OpenPurpose purpose,
                        std::uint32_t permissions) {
    if (purpose == OpenPurpose::kRead) return open_to_read(at, name);
    return ::openat(folder_of(at), name.c_str(), flags_for(purpose),
                    static_cast<mode_t>(permissions));
}
std::ptrdiff_t PosixSysCalls::read(int handle, void* buf, std::size_t count) {
    return ::read(handle, buf, count);
}
std::ptrdiff_t PosixSysCalls::write_at(int handle, std::uint64_t offset, const void* buf,
                                       std::size_t count) {
    return ::pwrite(handle, buf, count, static_cast<off_t>(offset));
}
int PosixSysCalls::truncate(int handle, std::uint64_t length) {
    return ::ftruncate(handle, static_cast<off_t>(length));
}
int PosixSysCalls::sync(int handle) {
    return ::fsync(handle);
}
int PosixSysCalls::close(int handle) {
    return ::close(handle);
}
int PosixSysCalls::status(int handle, FileStatus& st) {
    struct stat raw {};
    return describe(::fstat(handle, &raw), raw, st);
}
int PosixSysCalls::link_status(int at, const std::string& name, FileStatus& st) {
    struct stat raw {};
    return describe(::fstatat(folder_of(at), name.c_str(), &raw, AT_SYMLINK_NOFOLLOW), raw, st);
}
int PosixSysCalls::path_status(int at, const std::string& name, FileStatus& st) {
    struct stat raw {};
    return describe(::fstatat(folder_of(at), name.c_str(), &raw, 0), raw, st);
}
int PosixSysCalls::set_permissions(int handle, std::uint32_t permissions) {
    return ::fchmod(handle, static_cast<mode_t>(permissions));
}
int PosixSysCalls::set_owner(int handle, std::uint64_t owner, std::uint64_t group) {
    return ::fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}
int PosixSysCalls::may_write(int at, const std::string& name) {
    return ::faccessat(folder_of(at), name.c_str(), W_OK, 0);
}
int PosixSysCalls::rename(int at, const std::string& from, const std::string& to) {
    return ::renameat(folder_of(at), from.c_str(), folder_of(at), to.c_str());
}
int PosixSysCalls::remove(int at, const std::string& name) {
    return ::unlinkat(folder_of(at), name.c_str(), 0);
}

std::optional<std::string> PosixSysCalls::read_link(int at, const std::string& name) {
    // A link's text may be longer than any buffer guessed; grow until it fits.
    for (std::size_t size = 256;; size *= 2) {
        std::string text(size, '\0');
        auto n = ::readlinkat(folder_of(at), name.c_str(), text.data(), size);
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < size) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
    }
}

std::optional<std::vector<std::string>> PosixSysCalls::list_directory(int folder) {
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    // A reading handle of its own: the folder's may be one to pass through.
    int reading = ::openat(folder_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (reading < 0) return std::nullopt;
    std::unique_ptr<DIR, CloseDir> dir(::fdopendir(reading));
    if (!dir) {
        const int error = errno;
        ::close(reading);
        errno = error;
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return names;
}

std::uint64_t PosixSysCalls::user() {
    return ::geteuid();
}

int PosixSysCalls::lock(int folder, const std::string& name, int wait_ms) {
    // The folder serialises the write in place and the replace alike; where
    // it may not be read, a save there can only write the file in place.
    int fd = ::openat(folder_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = open_regular(folder, name);
    if (fd < 0) return kNoLock;
    const std::int64_t until = now_ms() + wait_ms;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || now_ms() >= until) {
            ::close(fd);
            if (error != EWOULDBLOCK) return kNoLock;  // no such lock here (NFS, some FUSE)
            errno = EWOULDBLOCK;
            return -1;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

int PosixSysCalls::has_extra_attributes(int at, const std::string& name) {
    const int fd = open_regular(at, name);
    if (fd < 0) return -1;
    // An ACL is an attribute too (system.posix_acl_access).
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    const int error = errno;
    ::close(fd);
    if (size >= 0) return size > 0 ? 1 : 0;
    if (error == ENOTSUP || error == ENOSYS) return 0;  // a file system without any
    errno = error;
    return -1;
}

std::uint32_t PosixSysCalls::random_number() {
    std::random_device device;
    return device();
}

std::optional<std::string> PosixSysCalls::no_new_file(int folder, std::uint64_t) {
    if (!volume_makes_up_short_names(folder_of(folder))) return std::nullopt;
    return kNoDosName;
}

}  // namespace configqx
