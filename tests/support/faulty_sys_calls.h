#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "posix/posix_sys_calls.h"

namespace configqx::testing {

enum class Call {
    kOpen,
    kRead,
    kWriteAt,
    kTruncate,
    kSync,
    kClose,
    kStatus,
    kLinkStatus,
    kPathStatus,
    kSetPermissions,
    kSetOwner,
    kMayWrite,
    kRename,
    kRemove,
    kReadLink,
    kListDirectory,
    kLock,
    kHasExtraAttributes,
};

const char* call_name(Call call);

// How a write that says it took every byte lies.
enum class Lie {
    kStoresNothing,
    kStoresPart,       // the first half
    kStoresElsewhere,  // three bytes further on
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
    // random_number() gives these first, in order (so temporary names can
    // be known in advance); then random ones.
    void script_random(std::vector<std::uint32_t> numbers) {
        randoms_ = std::move(numbers);
        next_random_ = 0;
    }
    // Every write takes at most `bytes` bytes.
    void limit_writes(std::size_t bytes) { write_limit_ = bytes; }
    // The nth write (from 1) and the `times` - 1 after it report every byte
    // written but do as `lie` says.
    void lie_about_writes(Lie lie, int nth, int times = 1) { lie_ = LieAt{lie, nth, times}; }
    // Every folder takes no new file, for these words.
    void refuse_new_files(std::string words) { no_new_file_ = std::move(words); }
    int count(Call which) const {
        auto it = counts_.find(which);
        return it == counts_.end() ? 0 : it->second;
    }
    // The kind of the call that was made to fail, once one was.
    std::optional<Call> failed() const { return failed_; }
    // Every call made, in order.
    const std::vector<Call>& calls() const { return log_; }
    int total_calls() const { return static_cast<int>(log_.size()); }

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
    std::uint32_t random_number() override;
    int lock(int folder, const std::string& name, int wait_ms) override;
    int has_extra_attributes(int at, const std::string& name) override;
    std::optional<std::string> no_new_file(int folder, std::uint64_t bytes) override;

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
    std::vector<Call> log_;
    std::size_t write_limit_ = 0;
    std::vector<std::uint32_t> randoms_;
    std::size_t next_random_ = 0;
    int any_nth_ = 0;
    int any_error_ = 0;
    std::optional<Call> failed_;
    std::optional<std::string> no_new_file_;
    struct LieAt {
        Lie lie;
        int nth;
        int times;
    };
    std::optional<LieAt> lie_;
};

}  // namespace configqx::testing
