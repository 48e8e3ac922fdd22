/*
 * Passes the file calls straight to the operating system, leaving results and errno for the caller
 * to handle, with no retry here. The leading :: matters, since an unqualified name would find the
 * member function itself. Only the path resolution and the umask query do more than forward.
 */
#include "config/sys_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace configqx {

int PosixSysCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t PosixSysCalls::read(int fd, void* buf, std::size_t count) {
    return ::read(fd, buf, count);
}
ssize_t PosixSysCalls::write(int fd, const void* buf, std::size_t count) {
    return ::write(fd, buf, count);
}
int PosixSysCalls::fsync(int fd) {
    return ::fsync(fd);
}
int PosixSysCalls::close(int fd) {
    return ::close(fd);
}
int PosixSysCalls::fstat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}
int PosixSysCalls::lstat(const char* path, struct stat* st) {
    return ::lstat(path, st);
}
int PosixSysCalls::stat(const char* path, struct stat* st) {
    return ::stat(path, st);
}
int PosixSysCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int PosixSysCalls::access(const char* path, int how) {
    return ::access(path, how);
}
int PosixSysCalls::rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int PosixSysCalls::unlink(const char* path) {
    return ::unlink(path);
}

std::optional<std::string> PosixSysCalls::realpath(const char* path) {
    // With a null buffer, realpath allocates the result with malloc, so it is copied into a string
    // and then freed here.
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// With a mask of 077, the first call returns 077 and sets 022, and the second puts 077 back.
mode_t PosixSysCalls::current_umask() {
    // umask can only be read by setting it; the program has one thread.
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace configqx
