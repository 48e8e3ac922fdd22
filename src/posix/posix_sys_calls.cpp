#include "posix/posix_sys_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace configqx {
namespace {

int flags_for(OpenPurpose purpose) {
    switch (purpose) {
        case OpenPurpose::kRead: return O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        case OpenPurpose::kCreateNew:
            return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        case OpenPurpose::kWriteInPlace:
            return O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        case OpenPurpose::kDirectory: return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    }
    return O_RDONLY;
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
    return 0;
}

}  // namespace

int PosixSysCalls::open(const std::string& path, OpenPurpose purpose, std::uint32_t permissions) {
    return ::open(path.c_str(), flags_for(purpose), static_cast<mode_t>(permissions));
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
int PosixSysCalls::link_status(const std::string& path, FileStatus& st) {
    struct stat raw {};
    return describe(::lstat(path.c_str(), &raw), raw, st);
}
int PosixSysCalls::path_status(const std::string& path, FileStatus& st) {
    struct stat raw {};
    return describe(::stat(path.c_str(), &raw), raw, st);
}
int PosixSysCalls::set_permissions(int handle, std::uint32_t permissions) {
    return ::fchmod(handle, static_cast<mode_t>(permissions));
}
int PosixSysCalls::set_owner(int handle, std::uint64_t owner, std::uint64_t group) {
    return ::fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}
int PosixSysCalls::may_write(const std::string& path) {
    return ::access(path.c_str(), W_OK);
}
int PosixSysCalls::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}
int PosixSysCalls::remove(const std::string& path) {
    return ::unlink(path.c_str());
}

std::optional<std::string> PosixSysCalls::read_link(const std::string& path) {
    // A link's text may be longer than any buffer guessed; grow until it fits.
    for (std::size_t size = 256;; size *= 2) {
        std::string text(size, '\0');
        auto n = ::readlink(path.c_str(), text.data(), size);
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < size) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
    }
}

std::optional<std::vector<std::string>> PosixSysCalls::list_directory(const std::string& path) {
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(path.c_str()));
    if (!dir) return std::nullopt;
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

}  // namespace configqx
