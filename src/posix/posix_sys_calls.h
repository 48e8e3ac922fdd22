#pragma once

#include "launcher/sys_calls.h"

namespace configqx {

// The file system calls of a POSIX system. A folder handle is a file
// descriptor, and every name is taken in it (openat, renameat, fstatat...).
class PosixSysCalls : public SysCalls {
  public:
    int open(int at, const std::string& name, OpenPurpose purpose,
             std::uint32_t permissions) override;
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override;
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override;
    int truncate(int handle, std::uint64_t length) override;
    int sync(int handle) override;
    int close(int handle) override;
    int status(int handle, FileStatus& st) override;
    int link_status(int at, const std::string& name, FileStatus& st) override;
    int path_status(int at, const std::string& name, FileStatus& st) override;
    int set_permissions(int handle, std::uint32_t permissions) override;
    int set_owner(int handle, std::uint64_t owner, std::uint64_t group) override;
    int may_write(int at, const std::string& name) override;
    int rename(int at, const std::string& from, const std::string& to) override;
    int remove(int at, const std::string& name) override;
    std::optional<std::string> read_link(int at, const std::string& name) override;
    std::optional<std::vector<std::string>> list_directory(int folder) override;
    std::uint64_t user() override;
    std::uint32_t random_number() override;
    // A volume whose driver gives a new file a made-up DOS short name, by
    // the mount table (mount_table.h).
    std::optional<std::string> no_new_file(int folder, std::uint64_t bytes) override;
    // An advisory lock (flock) of the folder, or of the file where the
    // folder may not be read.
    int lock(int folder, const std::string& name, int wait_ms) override;
    int has_extra_attributes(int at, const std::string& name) override;
};

}  // namespace configqx
