#include "posix/full_write.h"

#include <gtest/gtest.h>

#include <string>

namespace configqx {
namespace {

TEST(FullWrite, ShortAndInterruptedWritesAreCompleted) {
    std::string written;
    int calls = 0;
    auto flaky = [&](int, const void* buf, std::size_t n) -> ssize_t {
        ++calls;
        // Calls 1, 4, 7 and so on are interrupted; the others take at most 5 bytes, so 123 bytes
        // need at least 25 successful calls.
        if (calls % 3 == 1) {
            errno = EINTR;
            return -1;
        }
        std::size_t take = std::min<std::size_t>(n, 5);
        written.append(static_cast<const char*>(buf), take);
        return static_cast<ssize_t>(take);
    };
    const std::string data(123, 'x');
    ASSERT_TRUE(write_fully(1, data, flaky));
    EXPECT_EQ(written, data);
}

TEST(FullWrite, RealErrorsAreReported) {
    auto broken = [](int, const void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    // This error never clears, so retrying on every failure would loop forever.
    EXPECT_FALSE(write_fully(1, "abc", broken));
}

}  // namespace
}  // namespace configqx
