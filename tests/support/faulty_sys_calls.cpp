/*
 * Passes system calls on to PosixSysCalls, but makes chosen ones fail, write less than asked or
 * report success falsely, so that error paths can be tested. Most overrides first ask should_fail,
 * which records the call and sets errno when the answer is yes; they then return their failure
 * value without making the real call. close differs, as it still releases the handle. no_new_file
 * and random_number skip should_fail, so they are neither logged nor counted and do not shift the
 * call numbers that faults are set by.
 */
#include "support/faulty_sys_calls.h"

#include <algorithm>
#include <cerrno>

namespace configqx::testing {

// The switch has no default, so a compiler can warn when a new Call has no name here; the last
// return serves only values outside the enum.
const char* call_name(Call call) {
    switch (call) {
        case Call::kOpen: return "open";
        case Call::kRead: return "read";
        case Call::kWriteAt: return "write_at";
        case Call::kTruncate: return "truncate";
        case Call::kSync: return "sync";
        case Call::kClose: return "close";
        case Call::kStatus: return "status";
        case Call::kLinkStatus: return "link_status";
        case Call::kPathStatus: return "path_status";
        case Call::kSetPermissions: return "set_permissions";
        case Call::kSetOwner: return "set_owner";
        case Call::kMayWrite: return "may_write";
        case Call::kRename: return "rename";
        case Call::kRemove: return "remove";
        case Call::kReadLink: return "read_link";
        case Call::kListDirectory: return "list_directory";
        case Call::kLock: return "lock";
        case Call::kHasExtraAttributes: return "has_extra_attributes";
    }
    return "?";
}

// Adds the call to the log and to the count of its kind whether it fails or not. The rule for the
// nth call of any kind is tried before the rule for this kind.
bool FaultySysCalls::should_fail(Call which) {
    log_.push_back(which);
    int n = ++counts_[which];
    // The call is already in the log, so numbers start at 1 and the initial any_nth_ of 0 matches
    // nothing.
    if (static_cast<int>(log_.size()) == any_nth_) {
        failed_ = which;
        errno = any_error_;
        return true;
    }
    auto it = faults_.find(which);
    if (it == faults_.end()) return false;
    const Fault& f = it->second;
    // A fault with nth 2 and times 3 covers calls 2, 3 and 4 of its kind.
    if (n < f.nth || n >= f.nth + f.times) return false;
    failed_ = which;
    errno = f.error;
    return true;
}

int FaultySysCalls::open(int at, const std::string& name, OpenPurpose purpose,
                         std::uint32_t permissions) {
    return should_fail(Call::kOpen) ? -1 : PosixSysCalls::open(at, name, purpose, permissions);
}
std::ptrdiff_t FaultySysCalls::read(int handle, void* buf, std::size_t count) {
    return should_fail(Call::kRead) ? -1 : PosixSysCalls::read(handle, buf, count);
}
std::ptrdiff_t FaultySysCalls::write_at(int handle, std::uint64_t offset, const void* buf,
                                        std::size_t count) {
    if (should_fail(Call::kWriteAt)) return -1;
    // should_fail has just counted this write, so n is its own number, from 1.
    const int n = counts_[Call::kWriteAt];
    if (lie_ && n >= lie_->nth && n < lie_->nth + lie_->times) {
        const auto told = static_cast<std::ptrdiff_t>(count);
        // A lie reports the full count and is not cut by write_limit_. For 5 bytes at offset 0,
        // kStoresPart stores at most the first 2 and kStoresElsewhere writes from offset 3, yet
        // both report 5. A real write that fails still gives -1.
        switch (lie_->lie) {
            case Lie::kStoresNothing: return told;
            case Lie::kStoresPart:
                if (PosixSysCalls::write_at(handle, offset, buf, count / 2) < 0) return -1;
                return told;
            case Lie::kStoresElsewhere:
                if (PosixSysCalls::write_at(handle, offset + 3, buf, count) < 0) return -1;
                return told;
        }
    }
    // Zero means no limit. With a limit of 4, a write of 10 bytes returns at most 4, and the
    // caller has to send the rest.
    if (write_limit_ > 0) count = std::min(count, write_limit_);
    return PosixSysCalls::write_at(handle, offset, buf, count);
}
int FaultySysCalls::truncate(int handle, std::uint64_t length) {
    return should_fail(Call::kTruncate) ? -1 : PosixSysCalls::truncate(handle, length);
}
int FaultySysCalls::sync(int handle) {
    return should_fail(Call::kSync) ? -1 : PosixSysCalls::sync(handle);
}
int FaultySysCalls::close(int handle) {
    // A failing close still releases the handle, as on Linux.
    if (should_fail(Call::kClose)) {
        // The real close may change errno, so the chosen error is kept and put back.
        int saved = errno;
        PosixSysCalls::close(handle);
        errno = saved;
        return -1;
    }
    return PosixSysCalls::close(handle);
}
int FaultySysCalls::status(int handle, FileStatus& st) {
    return should_fail(Call::kStatus) ? -1 : PosixSysCalls::status(handle, st);
}
int FaultySysCalls::link_status(int at, const std::string& name, FileStatus& st) {
    return should_fail(Call::kLinkStatus) ? -1 : PosixSysCalls::link_status(at, name, st);
}
int FaultySysCalls::path_status(int at, const std::string& name, FileStatus& st) {
    return should_fail(Call::kPathStatus) ? -1 : PosixSysCalls::path_status(at, name, st);
}
int FaultySysCalls::set_permissions(int handle, std::uint32_t permissions) {
    return should_fail(Call::kSetPermissions) ? -1
                                              : PosixSysCalls::set_permissions(handle, permissions);
}
int FaultySysCalls::set_owner(int handle, std::uint64_t owner, std::uint64_t group) {
    return should_fail(Call::kSetOwner) ? -1 : PosixSysCalls::set_owner(handle, owner, group);
}
int FaultySysCalls::may_write(int at, const std::string& name) {
    return should_fail(Call::kMayWrite) ? -1 : PosixSysCalls::may_write(at, name);
}
int FaultySysCalls::rename(int at, const std::string& from, const std::string& to) {
    return should_fail(Call::kRename) ? -1 : PosixSysCalls::rename(at, from, to);
}
int FaultySysCalls::remove(int at, const std::string& name) {
    return should_fail(Call::kRemove) ? -1 : PosixSysCalls::remove(at, name);
}
std::optional<std::string> FaultySysCalls::read_link(int at, const std::string& name) {
    if (should_fail(Call::kReadLink)) return std::nullopt;
    return PosixSysCalls::read_link(at, name);
}
std::optional<std::vector<std::string>> FaultySysCalls::list_directory(int folder) {
    if (should_fail(Call::kListDirectory)) return std::nullopt;
    return PosixSysCalls::list_directory(folder);
}
int FaultySysCalls::lock(int folder, const std::string& name, int wait_ms) {
    return should_fail(Call::kLock) ? -1 : PosixSysCalls::lock(folder, name, wait_ms);
}
int FaultySysCalls::has_extra_attributes(int at, const std::string& name) {
    return should_fail(Call::kHasExtraAttributes) ? -1
                                                  : PosixSysCalls::has_extra_attributes(at, name);
}
std::optional<std::string> FaultySysCalls::no_new_file(int folder, std::uint64_t bytes) {
    // The words are not used up, so later calls get them too.
    if (no_new_file_) return no_new_file_;
    return PosixSysCalls::no_new_file(folder, bytes);
}
std::uint32_t FaultySysCalls::random_number() {
    // Once the scripted numbers run out, the real source takes over.
    if (next_random_ < randoms_.size()) return randoms_[next_random_++];
    return PosixSysCalls::random_number();
}

}  // namespace configqx::testing
