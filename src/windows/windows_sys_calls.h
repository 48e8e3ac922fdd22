#pragma once

#include <vector>

#include "launcher/sys_calls.h"

namespace configqx {

// The file system calls of Windows. Handles are indexes into a table of
// the system's handles. Names are UTF-8 and, as the system gives them,
// compared without regard to case. Errors come as the errno names the save
// code knows: a file that another program holds open is EBUSY at once,
// never a wait.
class WindowsSysCalls : public SysCalls {
  public:
    WindowsSysCalls() = default;
    ~WindowsSysCalls() override;
    WindowsSysCalls(const WindowsSysCalls&) = delete;
    WindowsSysCalls& operator=(const WindowsSysCalls&) = delete;

    int open(const std::string& path, OpenPurpose purpose, std::uint32_t permissions) override;
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override;
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override;
    int truncate(int handle, std::uint64_t length) override;
    int sync(int handle) override;
    int close(int handle) override;
    int status(int handle, FileStatus& st) override;
    int link_status(const std::string& path, FileStatus& st) override;
    int path_status(const std::string& path, FileStatus& st) override;
    int set_permissions(int handle, std::uint32_t permissions) override;
    int set_owner(int handle, std::uint64_t owner, std::uint64_t group) override;
    int may_write(const std::string& path) override;
    int rename(const std::string& from, const std::string& to) override;
    int remove(const std::string& path) override;
    // The final name, through every link: Windows folders have no sticky bit,
    // so no link on the way needs a look of its own.
    std::optional<std::string> read_link(const std::string& path) override;
    std::optional<std::vector<std::string>> list_directory(const std::string& path) override;
    std::uint64_t user() override;

  private:
    struct Open {
        void* handle;  // HANDLE
        bool directory;
    };
    // The open entry of `handle`, or nullptr with errno EBADF.
    Open* find(int handle);

    std::vector<Open> open_;
};

}  // namespace configqx
