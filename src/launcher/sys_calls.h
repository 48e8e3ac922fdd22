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
    kRead,          // an existing file, to read; never blocks on a pipe or
                    // device, and where the system can tell, a link is not
                    // followed and what is no regular file is not opened
                    // for reading (the handle only gives its status)
    kCreateNew,     // a new file, to write; fails with EEXIST when the name is
                    // taken, and never follows a link
    kWriteInPlace,  // an existing file, to read and write, not truncated; a
                    // link is not followed where the system can tell
    kFolder,        // a folder, to walk on from, look at and list; the right to
                    // pass through it is enough; a link is not followed where
                    // the system can tell
    kFolderToSync,  // a folder that may be read, to sync it after a rename
};

enum class FileKind { kRegular, kDirectory, kLink, kOther };

// What the save needs to know of a file, in the back end's own terms:
// permission bits as Unix spells them (0777 and the set-id and sticky
// bits), owner and group as numbers.
struct FileStatus {
    FileKind kind = FileKind::kOther;
    std::uint32_t permissions = 0;
    std::uint64_t owner = 0;
    std::uint64_t group = 0;
    std::uint64_t links = 1;
    std::uint64_t size = 0;     // in bytes
    std::int64_t modified = 0;  // seconds since the epoch
    // Which file it is: two handles of one file give the same two numbers.
    std::uint64_t volume = 0;
    std::uint64_t file_number = 0;
    // DOS's hidden (02h) and system (04h) attributes, where the system
    // keeps them: a file made in place of this one takes them over.
    std::uint32_t dos_attributes = 0;
};

// The folder the program runs in, as the folder of a call that takes one.
inline constexpr int kCurrentFolder = -2;

// What SysCalls::lock gives where the system holds nothing to release.
inline constexpr int kNoLock = -3;

// The file system calls the launcher file code makes, behind one seam so
// that tests can make any of them fail and other platforms can supply their
// own. A handle is a small number, -1 on failure; every call that returns
// int or a count gives -1 with errno set (to the <cerrno> names) on
// failure, 0 or the count on success; an empty optional comes with errno
// set too.
//
// A call that takes a name takes it in an open folder `at` (a handle opened
// as kFolder, or kCurrentFolder). The name is one part of a path, with no
// '/' in it, except that a root ("/", "C:/" or "//server/share/") may be
// opened as a folder from kCurrentFolder. So a save that has walked to a
// folder keeps working in that very folder, even should someone put a link
// in place of a folder on the path meanwhile. A system without that race
// may keep each folder's path and join the name to it.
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
    // Whether this user may write the file (0) or not (-1).
    virtual int may_write(int at, const std::string& name) = 0;
    // Replaces `to` with `from`, both in the folder `at`, in one step.
    virtual int rename(int at, const std::string& from, const std::string& to) = 0;
    virtual int remove(int at, const std::string& name) = 0;
    // What the symbolic link holds: the name it leads to, relative to the
    // link's folder unless it is absolute ("/", "C:/" or "//server/share/"
    // first). A system that cannot read a link step by step may give the
    // absolute name of what it finally leads to.
    virtual std::optional<std::string> read_link(int at, const std::string& name) = 0;
    // The names in the open folder, without "." and "..", in no order.
    virtual std::optional<std::vector<std::string>> list_directory(int folder) = 0;
    // The user the program runs as, in the terms of FileStatus::owner.
    virtual std::uint64_t user() = 0;
    // A number no one can guess, for the names of temporary files.
    virtual std::uint32_t random_number() = 0;
    // Why the call just made failed with errno `error` (or why the save
    // code, which set `error` itself, gives up), in the words the system's
    // users know: the C library's words unless the system has its own.
    virtual std::string failure_words(int error) { return std::strerror(error); }
    // Why the open folder `folder` takes no new file of `bytes` bytes now,
    // where the system can tell before trying (no free cluster, a full root
    // directory, a driver that gives a new file no name DOS finds): the
    // words of the cause, or nothing when it may take one. An existing
    // launcher file is then written in place; a new one is a failure with
    // these words.
    virtual std::optional<std::string> no_new_file(int folder, std::uint64_t bytes) {
        (void)folder;
        (void)bytes;
        return std::nullopt;
    }
    // Keeps other programs from saving `name` in the open folder `folder`
    // until the handle given is closed. Both ways of a save must wait for
    // it: the replace makes a new file, so a lock of the old file alone
    // would not hold off a write in place of the new one. Waits up to
    // `wait_ms` milliseconds for a program that holds it. A handle;
    // kNoLock where the system has no such lock (or needs none), and the
    // save goes on; -1 with errno EWOULDBLOCK when another program still
    // holds it, or another errno.
    virtual int lock(int folder, const std::string& name, int wait_ms) {
        (void)folder;
        (void)name;
        (void)wait_ms;
        return kNoLock;
    }
    // Whether the file `name` in `at` has more than its owner, group and
    // permission bits (an access control list, extended attributes), which
    // a new file in its place would not get: 1 or 0, or -1 with errno set.
    virtual int has_extra_attributes(int at, const std::string& name) {
        (void)at;
        (void)name;
        return 0;
    }
    // Whether the files are DOS's own: no links, a name found in any letter
    // case by the system itself, and no rename over another file. A save
    // there takes replace_by_backup, and a reload first finishes one that
    // a cut left half done. Callers ask on_dos_file_system() below.
    virtual bool dos_file_system() const { return false; }
};

// The DOS program knows no other files, and leaves the other ways out for
// its size; every other build asks its file calls.
inline bool on_dos_file_system(const SysCalls& sys) {
#if CONFIGQX_DOS_FILE_SYSTEM
    (void)sys;
    return true;
#else
    return sys.dos_file_system();
#endif
}

}  // namespace configqx
