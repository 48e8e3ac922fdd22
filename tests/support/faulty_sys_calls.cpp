#include "support/faulty_sys_calls.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace configqx::testing {

bool FaultySysCalls::should_fail(Call which) {
    if (++calls_ == any_nth_) {
        ++counts_[which];
        failed_ = which;
        errno = any_error_;
        return true;
    }
    int n = ++counts_[which];
    auto it = faults_.find(which);
    if (it == faults_.end()) return false;
    const Fault& f = it->second;
    if (n < f.nth || n >= f.nth + f.times) return false;
    failed_ = which;
    errno = f.error;
    return true;
}

int FaultySysCalls::open(const char* path, int flags, mode_t mode) {
    return should_fail(Call::kOpen) ? -1 : PosixSysCalls::open(path, flags, mode);
}
ssize_t FaultySysCalls::read(int fd, void* buf, std::size_t count) {
    return should_fail(Call::kRead) ? -1 : PosixSysCalls::read(fd, buf, count);
}
ssize_t FaultySysCalls::write(int fd, const void* buf, std::size_t count) {
    if (should_fail(Call::kWrite)) return -1;
    if (write_limit_ > 0) count = std::min(count, write_limit_);
    return PosixSysCalls::write(fd, buf, count);
}
int FaultySysCalls::fsync(int fd) {
    return should_fail(Call::kFsync) ? -1 : PosixSysCalls::fsync(fd);
}
int FaultySysCalls::close(int fd) {
    // A failing close still releases the descriptor, as on Linux.
    if (should_fail(Call::kClose)) {
        int saved = errno;
        PosixSysCalls::close(fd);
        errno = saved;
        return -1;
    }
    return PosixSysCalls::close(fd);
}
int FaultySysCalls::fstat(int fd, struct stat* st) {
    return should_fail(Call::kFstat) ? -1 : PosixSysCalls::fstat(fd, st);
}
int FaultySysCalls::lstat(const char* path, struct stat* st) {
    return should_fail(Call::kLstat) ? -1 : PosixSysCalls::lstat(path, st);
}
int FaultySysCalls::stat(const char* path, struct stat* st) {
    return should_fail(Call::kStat) ? -1 : PosixSysCalls::stat(path, st);
}
int FaultySysCalls::fchmod(int fd, mode_t mode) {
    return should_fail(Call::kFchmod) ? -1 : PosixSysCalls::fchmod(fd, mode);
}
int FaultySysCalls::access(const char* path, int how) {
    return should_fail(Call::kAccess) ? -1 : PosixSysCalls::access(path, how);
}
int FaultySysCalls::rename(const char* from, const char* to) {
    return should_fail(Call::kRename) ? -1 : PosixSysCalls::rename(from, to);
}
int FaultySysCalls::unlink(const char* path) {
    return should_fail(Call::kUnlink) ? -1 : PosixSysCalls::unlink(path);
}
std::optional<std::string> FaultySysCalls::realpath(const char* path) {
    if (should_fail(Call::kRealpath)) return std::nullopt;
    return PosixSysCalls::realpath(path);
}

}  // namespace configqx::testing
