#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/sys_calls.h"

namespace configqx {

// Owns one handle of a file or a folder; closes it unless it was closed
// explicitly.
class Handle {
  public:
    Handle(SysCalls& sys, int handle) : sys_(&sys), handle_(handle) {}
    Handle(Handle&& other) noexcept : sys_(other.sys_), handle_(other.handle_) {
        other.handle_ = -1;
    }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset(other.handle_);
            sys_ = other.sys_;
            other.handle_ = -1;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ >= 0) sys_->close(handle_);
    }
    int get() const { return handle_; }
    bool valid() const { return handle_ >= 0; }
    void reset(int handle) {
        if (handle_ >= 0) sys_->close(handle_);
        handle_ = handle;
    }
    // Closes and reports whether the close succeeded. On Linux the handle
    // is gone after EINTR too, so it is not closed twice.
    bool close() {
        int handle = handle_;
        handle_ = -1;
        return sys_->close(handle) == 0 || errno == EINTR;
    }

  private:
    SysCalls* sys_;
    int handle_;
};

// What a write that takes fewer bytes than asked means.
enum class ShortWrites {
    kFullDisk,  // no room for the rest (ENOSPC), as DOS reports a full disk
    kGoOn,      // the rest is written after it: bytes going back where they were
};

// Writes all of `data` from the start of the file; false with errno set.
bool write_all_at(SysCalls& sys, int handle, std::string_view data,
                  ShortWrites short_writes = ShortWrites::kFullDisk);

// Reads up to `count` bytes from where the handle stands, fewer at the end
// of the file; false with errno set.
bool read_start(SysCalls& sys, int handle, std::size_t count, std::string& out);

}  // namespace configqx
