#pragma once

#include <vector>

#include "launcher/sys_calls.h"

namespace configqx {

// Handles index a table of the system's handles. A folder handle keeps its
// path and names are joined to it: Windows has no sticky shared folders in
// which another could swap a folder for a link. Names are UTF-8, compared
// without case; MAX_PATH or longer goes as a "\\?\" name. A file another
// program holds open is EBUSY ("The file is in use by another program") at once.
class WindowsSysCalls : public SysCalls {
  public:
    WindowsSysCalls() = default;
    ~WindowsSysCalls() override;
    WindowsSysCalls(const WindowsSysCalls&) = delete;
    WindowsSysCalls& operator=(const WindowsSysCalls&) = delete;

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
    // The final name, through every link: Windows folders have no sticky bit,
    // so no link on the way needs a look of its own.
    std::optional<std::string> read_link(int at, const std::string& name) override;
    std::optional<std::vector<std::string>> list_directory(int folder) override;
    std::uint64_t user() override;
    std::uint32_t random_number() override;
    // In the words of Windows, not of the C library.
    std::string failure_words(int error) override;
    // A mutex of the session named after the file's full path in capitals,
    // which every save of that file takes, whichever way it saves.
    int lock(int folder, const std::string& name, int wait_ms) override;

  private:
    struct Open {
        void* handle;  // HANDLE
        bool folder_handle;
        std::string folder;       // the path of a folder, as opened
        bool held_mutex = false;  // a lock, released before it is closed
        // The path of a file open to be written in place, which its status
        // looks at through a handle of its own.
        std::string written_in_place{};
    };
    // A handle for the entry, in the first free place of the table.
    int keep(Open entry);
    // Releases what the entry holds and closes it; false where that failed.
    static bool release(Open& entry);
    // The open entry of `handle`, or nullptr with errno EBADF.
    Open* find(int handle);
    // The path of `name` in the folder `at`; empty, with errno set, when
    // `at` is no open folder.
    std::string path_in(int at, const std::string& name);

    std::vector<Open> open_;
};

}  // namespace configqx
