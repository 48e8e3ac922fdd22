#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace configqx {

// What a file is opened for. Each back end maps a purpose to its own flags.
enum class OpenPurpose {
    // Where the system can tell, none of these follows a link.
    kRead,          // never blocks on a pipe or device; what is no regular
                    // file gives only its status
    kCreateNew,     // to write; EEXIST when the name is taken, by a link too
    kWriteInPlace,  // to read and write, not truncated
    kFolder,        // to walk on from and list; passing through it is enough
    kFolderToSync,  // a folder that may be read, to sync it after a rename
};

enum class FileKind { kRegular, kDirectory, kLink, kOther };

// Permission bits as Unix spells them (0777, set-id and sticky), owner and
// group as numbers, whatever the system.
struct FileStatus {
    FileKind kind = FileKind::kOther;
    std::uint32_t permissions = 0;
    std::uint64_t owner = 0;
    std::uint64_t group = 0;
    std::uint64_t links = 1;
    std::uint64_t size = 0;     // in bytes
    std::int64_t modified = 0;  // seconds since the epoch
    // Two handles of one file give the same two numbers.
    std::uint64_t volume = 0;
    std::uint64_t file_number = 0;
    // DOS's hidden (02h) and system (04h); a file made in its place takes them.
    std::uint32_t dos_attributes = 0;
};

// The folder the program runs in, as the folder of a call that takes one.
inline constexpr int kCurrentFolder = -2;

// What SysCalls::lock gives where the system holds nothing to release.
inline constexpr int kNoLock = -3;

// The file calls of the launcher file code, one seam each system supplies
// and tests make fail at will. Failure is -1 (or an empty optional) with
// errno set to the <cerrno> names.
//
// A name is one part of a path, taken in an open folder `at` (kFolder or
// kCurrentFolder; only a root, "/", "C:/" or "//server/share/", is opened
// whole), so that a save stays in the folder it walked to even should a link
// replace a folder on the path. A system without that race may join paths.
class SysCalls {
  public:
    virtual ~SysCalls() = default;
    // `permissions` is used only by kCreateNew (less the user's mask).
    virtual int open(int at, const std::string& name, OpenPurpose purpose,
                     std::uint32_t permissions) = 0;
    virtual std::ptrdiff_t read(int handle, void* buf, std::size_t count) = 0;
    virtual std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                                    std::size_t count) = 0;
    virtual int truncate(int handle, std::uint64_t length) = 0;
    // Of a file or a folder (so that a rename in it lasts).
    virtual int sync(int handle) = 0;
    virtual int close(int handle) = 0;
    virtual int status(int handle, FileStatus& st) = 0;
    // Of the name itself: a link is reported as kLink.
    virtual int link_status(int at, const std::string& name, FileStatus& st) = 0;
    // Of what the name leads to, through every link.
    virtual int path_status(int at, const std::string& name, FileStatus& st) = 0;
    virtual int set_permissions(int handle, std::uint32_t permissions) = 0;
    virtual int set_owner(int handle, std::uint64_t owner, std::uint64_t group) = 0;
    // The attributes (as FileStatus::dos_attributes) that files opened as
    // kCreateNew get from now on, where the system keeps them.
    virtual void set_new_file_attributes(std::uint32_t attributes) { (void)attributes; }
    // 0 where this user may write the file.
    virtual int may_write(int at, const std::string& name) = 0;
    // Replaces `to` with `from`, both in the folder `at`, in one step.
    virtual int rename(int at, const std::string& from, const std::string& to) = 0;
    virtual int remove(int at, const std::string& name) = 0;
    // The link's text, relative to its folder unless a root starts it. A
    // system that cannot read a link step by step may give its final target.
    virtual std::optional<std::string> read_link(int at, const std::string& name) = 0;
    // The names in the open folder, without "." and "..", in no order.
    virtual std::optional<std::vector<std::string>> list_directory(int folder) = 0;
    // The user the program runs as, in the terms of FileStatus::owner.
    virtual std::uint64_t user() = 0;
    // A number no one can guess, for the names of temporary files.
    virtual std::uint32_t random_number() = 0;
    // `error` in the words the system's users know.
    virtual std::string failure_words(int error) { return std::strerror(error); }
    // Why `folder` takes no new file of `bytes` bytes, where the system can
    // tell before trying (DOS: no free cluster; a FAT driver that makes up
    // short names): an existing file is then written in place, a new one fails.
    virtual std::optional<std::string> no_new_file(int folder, std::uint64_t bytes) {
        (void)folder;
        (void)bytes;
        return std::nullopt;
    }
    // Holds off other programs' saves of `name` in `folder` until the handle
    // is closed, waiting up to `wait_ms` for one; EWOULDBLOCK where one still
    // holds it. Not a lock of the file: the replace puts a new file there.
    virtual int lock(int folder, const std::string& name, int wait_ms) {
        (void)folder;
        (void)name;
        (void)wait_ms;
        return kNoLock;
    }
    // 1 where the file has more than owner, group and mode (an access control
    // list, extended attributes), which a new file in its place would lose.
    virtual int has_extra_attributes(int at, const std::string& name) {
        (void)at;
        (void)name;
        return 0;
    }
    // DOS's files: no links, names in any letter case, no rename over a
    // file, so a save takes replace_by_backup. Ask on_dos_file_system().
    virtual bool dos_file_system() const { return false; }
};

// Known at compile time in the DOS build, which so leaves the other ways out.
inline bool on_dos_file_system(const SysCalls& sys) {
#if CONFIGQX_DOS_FILE_SYSTEM
    (void)sys;
    return true;
#else
    return sys.dos_file_system();
#endif
}

}  // namespace configqx
