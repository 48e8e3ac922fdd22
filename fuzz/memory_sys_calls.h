#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "launcher/sys_calls.h"

namespace configqx::fuzzing {

// A current directory held in memory: regular files and symbolic links to
// names in it, plus "." itself, the one folder, opened from kCurrentFolder
// or from itself. Reads come in small pieces so that the line scanner meets
// every split. By default every file is the user's, writable, of one name
// and without attributes, and the volume has room; the members below give
// each file and the volume what a real one may have, and make one call
// fail or one write lie.
class MemorySysCalls : public SysCalls {
  public:
    static constexpr std::uint64_t kUser = 1000;
    static constexpr std::uint64_t kOther = 2000;

    std::map<std::string, std::string> files;
    std::map<std::string, std::string> links;     // a link's name and its text
    std::map<std::string, std::uint64_t> owners;  // of files and links; else kUser
    std::set<std::string> read_only;              // no write bit
    std::set<std::string> second_name;            // one more hard link elsewhere
    std::set<std::string> with_attributes;        // an ACL or extended attributes
    std::uint64_t folder_owner = kUser;
    bool folder_shared = false;           // sticky, and others may write it
    std::uint64_t capacity = ~0ull;       // bytes all files may hold
    bool short_writes_when_full = false;  // else ENOSPC
    bool refuses_truncates = false;       // but those that shorten, as a FUSE FAT driver
    bool no_room_for_new_files = false;   // the answer of no_new_file
    int lie_at_write = 0;                 // that write (from 1) reports all, but...
    enum class Lie { kNothing, kPart, kElsewhere } lie = Lie::kNothing;
    int fail_at_call = 0;  // that call (from 1) of any kind fails with fail_error
    int fail_error = EIO;

    bool remove_failed = false;  // the call that failed was a remove
    int files_created = 0;       // creations of a file that is then renamed into place
    int renames = 0;
    int calls = 0;
    int writes = 0;
    std::size_t read_piece = 7;

    int open(int at, const std::string& name, OpenPurpose purpose, std::uint32_t) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        switch (purpose) {
            case OpenPurpose::kFolder:
            case OpenPurpose::kFolderToSync:
                if (name == ".") return add({".", 0, true});
                return fail(exists(name) ? ENOTDIR : ENOENT);
            case OpenPurpose::kCreateNew:
                if (exists(name) || name == ".") return fail(EEXIST);
                files[name] = "";
                ++files_created;
                return add({name, 0, false});
            case OpenPurpose::kRead:
            case OpenPurpose::kWriteInPlace:
                if (name == ".") return add({".", 0, true});
                if (links.count(name)) {
                    // Not followed: to read, a handle that gives the link's
                    // status; to write, refused as O_NOFOLLOW does.
                    if (purpose == OpenPurpose::kWriteInPlace) return fail(ELOOP);
                    return add({name, 0, false});
                }
                if (!files.count(name)) return fail(ENOENT);
                return add({name, 0, false});
        }
        return fail(EINVAL);
    }
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override {
        if (failing()) return -1;
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory || !files.count(it->second.name)) {
            return fail(EBADF);
        }
        const std::string& data = files[it->second.name];
        if (it->second.offset >= data.size()) return 0;
        std::size_t n = std::min({count, read_piece, data.size() - it->second.offset});
        std::memcpy(buf, data.data() + it->second.offset, n);
        it->second.offset += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override {
        if (failing()) return -1;
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory || !files.count(it->second.name)) {
            return fail(EBADF);
        }
        const auto told = static_cast<std::ptrdiff_t>(count);
        if (++writes == lie_at_write) {
            switch (lie) {
                case Lie::kNothing: return told;
                case Lie::kPart: count /= 2; break;
                case Lie::kElsewhere: offset += 3; break;
            }
        }
        std::string& data = files[it->second.name];
        const std::uint64_t end = offset + count;
        if (end > data.size()) {
            const std::uint64_t others = used() - data.size();
            const std::uint64_t room = capacity > others ? capacity - others : 0;
            if (end > room) {
                if (!short_writes_when_full || room <= offset) return fail(ENOSPC);
                count = static_cast<std::size_t>(room - offset);
            }
        }
        if (data.size() < offset + count) data.resize(offset + count);
        data.replace(offset, count, static_cast<const char*>(buf), count);
        return writes == lie_at_write ? told : static_cast<std::ptrdiff_t>(count);
    }
    int truncate(int handle, std::uint64_t length) override {
        if (failing()) return -1;
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory || !files.count(it->second.name)) {
            return fail(EBADF);
        }
        std::string& data = files[it->second.name];
        if (refuses_truncates && length >= data.size()) return fail(EPERM);
        if (length > data.size() && used() - data.size() + length > capacity) return fail(ENOSPC);
        data.resize(length);
        return 0;
    }
    int sync(int handle) override {
        if (failing()) return -1;
        return open_.count(handle) ? 0 : fail(EBADF);
    }
    int close(int handle) override {
        const bool failed = failing();
        if (!open_.erase(handle)) return fail(EBADF);
        return failed ? -1 : 0;  // released even so, as on Linux
    }
    int status(int handle, FileStatus& st) override {
        if (failing()) return -1;
        auto it = open_.find(handle);
        if (it == open_.end()) return fail(EBADF);
        return describe(it->second.name, st);
    }
    int link_status(int at, const std::string& name, FileStatus& st) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        return name == "." || exists(name) ? describe(name, st) : fail(ENOENT);
    }
    int path_status(int at, const std::string& name, FileStatus& st) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        std::string now = name;
        for (int hops = 0; links.count(now); ++hops) {
            if (hops == 40) return fail(ELOOP);
            now = links.at(now);
        }
        return now == "." || files.count(now) ? describe(now, st) : fail(ENOENT);
    }
    int set_permissions(int handle, std::uint32_t) override {
        if (failing()) return -1;
        return open_.count(handle) ? 0 : fail(EBADF);
    }
    // Only root gives a file to another owner.
    int set_owner(int handle, std::uint64_t owner, std::uint64_t) override {
        if (failing()) return -1;
        auto it = open_.find(handle);
        if (it == open_.end()) return fail(EBADF);
        if (owner != kUser) return fail(EPERM);
        owners.erase(it->second.name);
        return 0;
    }
    int may_write(int at, const std::string& name) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        if (!files.count(name)) return fail(ENOENT);
        return read_only.count(name) ? fail(EACCES) : 0;
    }
    int rename(int at, const std::string& from, const std::string& to) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        auto it = files.find(from);
        if (it == files.end()) return fail(ENOENT);
        std::string data = std::move(it->second);
        files.erase(it);
        forget(to);
        files[to] = std::move(data);
        if (owners.count(from)) owners[to] = owners[from];
        owners.erase(from);
        ++renames;
        return 0;
    }
    int remove(int at, const std::string& name) override {
        if (failing()) {
            remove_failed = true;
            return -1;
        }
        if (!folder(at)) return fail(EBADF);
        if (!exists(name)) return fail(ENOENT);
        forget(name);
        return 0;
    }
    std::optional<std::string> read_link(int at, const std::string& name) override {
        if (failing()) return std::nullopt;
        if (!folder(at)) return fail_nothing(EBADF);
        if (links.count(name)) return links.at(name);
        return fail_nothing(exists(name) || name == "." ? EINVAL : ENOENT);
    }
    std::optional<std::vector<std::string>> list_directory(int at) override {
        if (failing()) return std::nullopt;
        if (!folder(at)) return fail_nothing(EBADF);
        std::vector<std::string> names;
        for (const auto& [name, data] : files) names.push_back(name);
        for (const auto& [name, text] : links) names.push_back(name);
        return names;
    }
    std::uint64_t user() override { return kUser; }
    // Fixed: the names of temporary files need not differ between runs here.
    std::uint32_t random_number() override { return 12345; }
    std::optional<std::string> no_new_file(int, std::uint64_t) override {
        if (no_room_for_new_files) return std::string("No room for a new file");
        return std::nullopt;
    }
    int has_extra_attributes(int at, const std::string& name) override {
        if (failing()) return -1;
        if (!folder(at)) return fail(EBADF);
        return with_attributes.count(name) ? 1 : 0;
    }

    bool has_open_files() const { return !open_.empty(); }

  private:
    struct Open {
        std::string name;
        std::size_t offset;
        bool directory;
    };
    // The one folder: the current one, or a handle of it.
    bool folder(int at) const {
        if (at == kCurrentFolder) return true;
        auto it = open_.find(at);
        return it != open_.end() && it->second.directory;
    }
    bool exists(const std::string& name) const {
        return files.count(name) != 0 || links.count(name) != 0;
    }
    void forget(const std::string& name) {
        files.erase(name);
        links.erase(name);
        owners.erase(name);
        read_only.erase(name);
        second_name.erase(name);
        with_attributes.erase(name);
    }
    std::uint64_t used() const {
        std::uint64_t total = 0;
        for (const auto& [name, data] : files) total += data.size();
        return total;
    }
    // Counts the call; true, with errno set, for the one that must fail.
    bool failing() {
        if (++calls != fail_at_call) return false;
        errno = fail_error;
        return true;
    }
    static int fail(int error) {
        errno = error;
        return -1;
    }
    static std::nullopt_t fail_nothing(int error) {
        errno = error;
        return std::nullopt;
    }
    int describe(const std::string& name, FileStatus& st) const {
        st = {};
        if (name == ".") {
            st.kind = FileKind::kDirectory;
            st.permissions = folder_shared ? 01777 : 0755;
            st.owner = st.group = folder_owner;
            return 0;
        }
        auto owner = owners.find(name);
        st.owner = st.group = owner == owners.end() ? kUser : owner->second;
        if (links.count(name)) {
            st.kind = FileKind::kLink;
            st.permissions = 0777;
            return 0;
        }
        st.kind = FileKind::kRegular;
        st.permissions = read_only.count(name) ? 0444 : 0644;
        st.links = second_name.count(name) ? 2 : 1;
        st.size = files.at(name).size();
        st.file_number = std::hash<std::string>{}(name);
        return 0;
    }
    int add(Open o) {
        open_[next_handle_] = std::move(o);
        return next_handle_++;
    }

    std::map<int, Open> open_;
    int next_handle_ = 3;
};

}  // namespace configqx::fuzzing
