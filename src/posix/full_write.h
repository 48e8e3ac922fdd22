#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "retry_on_eintr.h"

namespace configqx {

// Writes all of `data`, going on after short writes and interrupted or
// would-block calls. `write_fn` has the shape of write(2), so tests can
// hand in one that writes little or fails.
template <class WriteFn>
bool write_fully(int fd, std::string_view data, WriteFn&& write_fn) {
    while (!data.empty()) {
        ssize_t n = retry_on_eintr([&] { return write_fn(fd, data.data(), data.size()); });
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

inline bool write_fully(int fd, std::string_view data) {
    return write_fully(fd, data,
                       [](int f, const void* b, std::size_t n) { return ::write(f, b, n); });
}

}  // namespace configqx
