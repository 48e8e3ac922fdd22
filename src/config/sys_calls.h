#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace configqx {

// The file system calls the launcher file code makes, behind one seam so
// that tests can make any of them fail. Each mirrors its POSIX namesake:
// -1 and errno on failure.
class SysCalls {
  public:
    virtual ~SysCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buf, std::size_t count) = 0;
    virtual ssize_t write(int fd, const void* buf, std::size_t count) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int fstat(int fd, struct stat* st) = 0;
    virtual int lstat(const char* path, struct stat* st) = 0;
    virtual int stat(const char* path, struct stat* st) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int access(const char* path, int how) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    // The canonical path of an existing file, through every link.
    virtual std::optional<std::string> realpath(const char* path) = 0;
    virtual mode_t current_umask() = 0;
};

// The real calls.
class PosixSysCalls : public SysCalls {
  public:
    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buf, std::size_t count) override;
    ssize_t write(int fd, const void* buf, std::size_t count) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int fstat(int fd, struct stat* st) override;
    int lstat(const char* path, struct stat* st) override;
    int stat(const char* path, struct stat* st) override;
    int fchmod(int fd, mode_t mode) override;
    int access(const char* path, int how) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    std::optional<std::string> realpath(const char* path) override;
    mode_t current_umask() override;
};

}  // namespace configqx
