#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/sys_calls.h"

namespace configqx::testing {

enum class Call {
    kOpen,
    kRead,
    kWrite,
    kFsync,
    kClose,
    kFstat,
    kLstat,
    kStat,
    kFchmod,
    kAccess,
    kRename,
    kUnlink,
    kRealpath
};

// The real calls, except that chosen ones fail with a chosen errno.
class FaultySysCalls : public PosixSysCalls {
  public:
    // The nth call (from 1) of `which` fails with `error`; with `times`
    // above 1 the calls after it fail too.
    void fail(Call which, int nth, int error, int times = 1) {
        faults_[which] = {nth, error, times};
    }
    // The nth call of any kind (from 1) fails with `error`.
    void fail_call_number(int nth, int error) {
        any_nth_ = nth;
        any_error_ = error;
    }
    // Every write takes at most `bytes` bytes.
    void limit_writes(std::size_t bytes) { write_limit_ = bytes; }
    int count(Call which) const {
        auto it = counts_.find(which);
        return it == counts_.end() ? 0 : it->second;
    }
    // The kind of the call that was made to fail, once one was.
    std::optional<Call> failed() const { return failed_; }
    int total_calls() const {
        int n = 0;
        for (auto& [call, c] : counts_) n += c;
        return n;
    }

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buf, std::size_t count) override;
    ssize_t write(int fd, const void* buf, std::size_t count) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int fstat(int fd, struct stat* st) override;
    int lstat(const char* path, struct stat* st) override;
    int stat(const char* path, struct stat* st) override;
    int fchmod(int fd, mode_t mode) override;
    int access(const char* path, int how) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    std::optional<std::string> realpath(const char* path) override;

  private:
    struct Fault {
        int nth;
        int error;
        int times;
    };
    // Counts the call; true (with errno set) when it must fail.
    bool should_fail(Call which);

    std::map<Call, Fault> faults_;
    std::map<Call, int> counts_;
    std::size_t write_limit_ = 0;
    int any_nth_ = 0;
    int any_error_ = 0;
    int calls_ = 0;
    std::optional<Call> failed_;
};

}  // namespace configqx::testing
