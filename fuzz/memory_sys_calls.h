#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "launcher/sys_calls.h"

namespace configqx::fuzzing {

// A current directory held in memory: regular files only, plus "." itself,
// the one folder, opened from kCurrentFolder or from itself. Reads come in
// small pieces so that the line scanner meets every split.
class MemorySysCalls : public SysCalls {
  public:
    std::map<std::string, std::string> files;
    int files_created = 0;  // creations of a file that is then renamed into place
    int renames = 0;
    std::size_t read_piece = 7;

    int open(int at, const std::string& name, OpenPurpose purpose, std::uint32_t) override {
        if (!folder(at)) return fail(EBADF);
        switch (purpose) {
            case OpenPurpose::kFolder:
            case OpenPurpose::kFolderToSync:
                if (name == ".") return add({".", 0, true});
                return fail(files.count(name) ? ENOTDIR : ENOENT);
            case OpenPurpose::kCreateNew:
                if (files.count(name) || name == ".") return fail(EEXIST);
                files[name] = "";
                ++files_created;
                return add({name, 0, false});
            case OpenPurpose::kRead:
            case OpenPurpose::kWriteInPlace:
                if (name == ".") return add({".", 0, true});
                if (!files.count(name)) return fail(ENOENT);
                return add({name, 0, false});
        }
        return fail(EINVAL);
    }
    std::ptrdiff_t read(int handle, void* buf, std::size_t count) override {
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory) return fail(EBADF);
        const std::string& data = files[it->second.name];
        std::size_t n = std::min({count, read_piece, data.size() - it->second.offset});
        std::memcpy(buf, data.data() + it->second.offset, n);
        it->second.offset += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    std::ptrdiff_t write_at(int handle, std::uint64_t offset, const void* buf,
                            std::size_t count) override {
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory) return fail(EBADF);
        std::string& data = files[it->second.name];
        if (data.size() < offset + count) data.resize(offset + count);
        data.replace(offset, count, static_cast<const char*>(buf), count);
        return static_cast<std::ptrdiff_t>(count);
    }
    int truncate(int handle, std::uint64_t length) override {
        auto it = open_.find(handle);
        if (it == open_.end() || it->second.directory) return fail(EBADF);
        files[it->second.name].resize(length);
        return 0;
    }
    int sync(int handle) override { return open_.count(handle) ? 0 : fail(EBADF); }
    int close(int handle) override { return open_.erase(handle) ? 0 : fail(EBADF); }
    int status(int handle, FileStatus& st) override {
        auto it = open_.find(handle);
        if (it == open_.end()) return fail(EBADF);
        return describe(it->second.name, st);
    }
    int link_status(int at, const std::string& name, FileStatus& st) override {
        return path_status(at, name, st);
    }
    int path_status(int at, const std::string& name, FileStatus& st) override {
        if (!folder(at)) return fail(EBADF);
        return name == "." || files.count(name) ? describe(name, st) : fail(ENOENT);
    }
    int set_permissions(int handle, std::uint32_t) override {
        return open_.count(handle) ? 0 : fail(EBADF);
    }
    int set_owner(int handle, std::uint64_t, std::uint64_t) override {
        return open_.count(handle) ? 0 : fail(EBADF);
    }
    int may_write(int at, const std::string& name) override {
        if (!folder(at)) return fail(EBADF);
        return files.count(name) ? 0 : fail(ENOENT);
    }
    int rename(int at, const std::string& from, const std::string& to) override {
        if (!folder(at)) return fail(EBADF);
        auto it = files.find(from);
        if (it == files.end()) return fail(ENOENT);
        std::string data = std::move(it->second);
        files.erase(it);
        files[to] = std::move(data);
        ++renames;
        return 0;
    }
    int remove(int at, const std::string& name) override {
        if (!folder(at)) return fail(EBADF);
        return files.erase(name) ? 0 : fail(ENOENT);
    }
    // The memory folder holds no links.
    std::optional<std::string> read_link(int at, const std::string& name) override {
        if (!folder(at)) return fail_nothing(EBADF);
        return fail_nothing(files.count(name) || name == "." ? EINVAL : ENOENT);
    }
    std::optional<std::vector<std::string>> list_directory(int at) override {
        if (!folder(at)) return fail_nothing(EBADF);
        std::vector<std::string> names;
        for (const auto& [name, data] : files) names.push_back(name);
        return names;
    }
    std::uint64_t user() override { return 1000; }
    // Fixed: the names of temporary files need not differ between runs here.
    std::uint32_t random_number() override { return 12345; }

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
        const bool directory = name == ".";
        st.kind = directory ? FileKind::kDirectory : FileKind::kRegular;
        st.permissions = directory ? 0755 : 0644;
        st.owner = st.group = 1000;
        if (!directory) st.size = files.at(name).size();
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
