#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "config/sys_calls.h"

namespace configqx::fuzzing {

// A current directory held in memory: regular files only, plus "." itself.
// Reads come in small pieces so that the line scanner meets every split.
class MemorySysCalls : public SysCalls {
  public:
    std::map<std::string, std::string> files;
    int files_created = 0;  // creations of a file that is then renamed into place
    int renames = 0;
    std::size_t read_piece = 7;

    int open(const char* path, int flags, mode_t) override {
        std::string name = strip(path);
        if (flags & O_DIRECTORY) return name == "." ? add({".", 0, true}) : fail(ENOENT);
        if (flags & O_CREAT) {
            if ((flags & O_EXCL) && files.count(name)) return fail(EEXIST);
            files[name] = "";
            ++files_created;
            return add({name, 0, false});
        }
        if (!files.count(name)) return fail(ENOENT);
        return add({name, 0, false});
    }
    ssize_t read(int fd, void* buf, std::size_t count) override {
        auto it = open_.find(fd);
        if (it == open_.end() || it->second.directory) return fail(EBADF);
        const std::string& data = files[it->second.name];
        std::size_t n = std::min({count, read_piece, data.size() - it->second.offset});
        std::memcpy(buf, data.data() + it->second.offset, n);
        it->second.offset += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(int fd, const void* buf, std::size_t count) override {
        auto it = open_.find(fd);
        if (it == open_.end() || it->second.directory) return fail(EBADF);
        files[it->second.name].append(static_cast<const char*>(buf), count);
        return static_cast<ssize_t>(count);
    }
    int fsync(int fd) override { return open_.count(fd) ? 0 : fail(EBADF); }
    int close(int fd) override { return open_.erase(fd) ? 0 : fail(EBADF); }
    int fstat(int fd, struct stat* st) override {
        auto it = open_.find(fd);
        if (it == open_.end()) return fail(EBADF);
        return describe(it->second.directory, st);
    }
    int lstat(const char* path, struct stat* st) override { return stat(path, st); }
    int stat(const char* path, struct stat* st) override {
        std::string name = strip(path);
        if (name == ".") return describe(true, st);
        return files.count(name) ? describe(false, st) : fail(ENOENT);
    }
    int fchmod(int fd, mode_t) override { return open_.count(fd) ? 0 : fail(EBADF); }
    int access(const char* path, int) override {
        return files.count(strip(path)) ? 0 : fail(ENOENT);
    }
    int rename(const char* from, const char* to) override {
        auto it = files.find(strip(from));
        if (it == files.end()) return fail(ENOENT);
        std::string data = std::move(it->second);
        files.erase(it);
        files[strip(to)] = std::move(data);
        ++renames;
        return 0;
    }
    int unlink(const char* path) override { return files.erase(strip(path)) ? 0 : fail(ENOENT); }
    std::optional<std::string> realpath(const char* path) override {
        if (!files.count(strip(path))) return std::nullopt;
        return strip(path);
    }
    mode_t current_umask() override { return 022; }

    bool has_open_files() const { return !open_.empty(); }

  private:
    struct Open {
        std::string name;
        std::size_t offset;
        bool directory;
    };
    static std::string strip(const char* path) {
        std::string p(path);
        return p.rfind("./", 0) == 0 ? p.substr(2) : p;
    }
    static int fail(int error) {
        errno = error;
        return -1;
    }
    static int describe(bool directory, struct stat* st) {
        *st = {};
        st->st_mode = directory ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        return 0;
    }
    int add(Open o) {
        open_[next_fd_] = std::move(o);
        return next_fd_++;
    }

    std::map<int, Open> open_;
    int next_fd_ = 3;
};

}  // namespace configqx::fuzzing
