#include "config/launcher_file.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <random>
#include <string_view>

#include "config/launcher_format.h"

namespace configqx {
namespace {

// Owns one descriptor; closes it unless it was closed explicitly.
class Descriptor {
  public:
    Descriptor(SysCalls& sys, int fd) : sys_(sys), fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) sys_.close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes and reports whether the close succeeded. On Linux the
    // descriptor is gone after EINTR too, so it is not closed twice.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return sys_.close(fd) == 0 || errno == EINTR;
    }

  private:
    SysCalls& sys_;
    int fd_;
};

bool write_all(SysCalls& sys, int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = sys.write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int retry_on_eintr(auto call) {
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string random_suffix() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kDigits[device() % 36];
    return suffix;
}

// Where a save must land: the file itself, or the target of a symbolic
// link, which is written through rather than replaced.
struct SaveTarget {
    std::string path;
    mode_t mode;
};

std::optional<SaveTarget> find_save_target(const std::string& name, SysCalls& sys) {
    struct stat st {};
    if (retry_on_eintr([&] { return sys.lstat(name.c_str(), &st); }) != 0) {
        if (errno != ENOENT) return std::nullopt;
        return SaveTarget{name, static_cast<mode_t>(0666 & ~sys.current_umask())};
    }
    std::string path = name;
    if (S_ISLNK(st.st_mode)) {
        auto resolved = sys.realpath(name.c_str());
        if (!resolved || retry_on_eintr([&] { return sys.stat(resolved->c_str(), &st); }) != 0) {
            return std::nullopt;
        }
        path = *resolved;
    }
    // Only a regular file that may be written is replaced: no write bit is
    // the read-only attribute, which holds for every user, root included.
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    if ((st.st_mode & 0222) == 0) return std::nullopt;
    if (retry_on_eintr([&] { return sys.access(path.c_str(), W_OK); }) != 0) return std::nullopt;
    return SaveTarget{path, static_cast<mode_t>(st.st_mode & 07777)};
}

bool sync_directory(SysCalls& sys, const std::string& dir) {
    Descriptor fd(sys, retry_on_eintr([&] {
                      return sys.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
                  }));
    if (!fd.valid()) return false;
    // Some file systems cannot sync a directory; that is no failure.
    if (retry_on_eintr([&] { return sys.fsync(fd.get()); }) != 0 && errno != EINVAL) return false;
    return fd.close();
}

}  // namespace

std::optional<std::string> launcher_file_name(const std::string& key_name) {
    if (!is_valid_key_name(key_name)) return std::nullopt;
    return key_name + ".BAT";
}

ReloadOutcome reload_launcher(LaunchConfig& config, SysCalls& sys) {
    auto name = launcher_file_name(config.key_name);
    if (!name) return ReloadOutcome::kFailed;

    Descriptor fd(sys, retry_on_eintr([&] {
                      return sys.open(name->c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                                      0);
                  }));
    if (!fd.valid()) return errno == ENOENT ? ReloadOutcome::kMissing : ReloadOutcome::kFailed;

    // Only a regular file is read: a directory, a pipe or a device of
    // that name is a failure, never an endless or blocking read.
    struct stat st {};
    if (retry_on_eintr([&] { return sys.fstat(fd.get(), &st); }) != 0 || !S_ISREG(st.st_mode)) {
        return ReloadOutcome::kFailed;
    }

    static std::array<char, 128 * 1024> buffer;
    FirstLineScanner scanner;
    while (!scanner.done()) {
        ssize_t n = sys.read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReloadOutcome::kFailed;
        }
        if (n == 0) break;
        scanner.feed({buffer.data(), static_cast<std::size_t>(n)});
    }
    if (!scanner.saw_any_byte()) return ReloadOutcome::kFailed;  // no line to read
    fd.close();
    scanner.apply_to(config);
    return ReloadOutcome::kLoaded;
}

bool save_launcher(const LaunchConfig& config, SysCalls& sys) {
    auto name = launcher_file_name(config.key_name);
    if (!name) return false;
    auto target = find_save_target(*name, sys);
    if (!target) return false;

    const std::string dir = directory_of(target->path);
    std::string temp;
    int raw_fd = -1;
    for (int attempt = 0; attempt < 16 && raw_fd < 0; ++attempt) {
        temp = dir + "/." + base_of(target->path) + "." + random_suffix();
        raw_fd = retry_on_eintr([&] {
            return sys.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
        });
        if (raw_fd < 0 && errno != EEXIST) return false;
    }
    if (raw_fd < 0) return false;

    Descriptor fd(sys, raw_fd);
    bool ok = write_all(sys, fd.get(), launcher_line(config)) &&
              retry_on_eintr([&] { return sys.fchmod(fd.get(), target->mode); }) == 0 &&
              retry_on_eintr([&] { return sys.fsync(fd.get()); }) == 0 && fd.close() &&
              retry_on_eintr([&] { return sys.rename(temp.c_str(), target->path.c_str()); }) == 0;
    if (!ok) {
        if (fd.valid()) fd.close();
        sys.unlink(temp.c_str());  // our own temporary file, never the launcher file
        return false;
    }
    return sync_directory(sys, dir);
}

}  // namespace configqx
