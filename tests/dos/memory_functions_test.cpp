// The DOS program's own memory and string functions, compiled for the host
// under other names (dos_memcpy and so on), against the host C library's.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>

extern "C" {
// Declared by hand under C linkage, so these signatures must match the definitions exactly: a
// mismatch in parameter types would still link.
void* dos_memcpy(void* to, const void* from, std::size_t count);
void* dos_memmove(void* to, const void* from, std::size_t count);
void* dos_memset(void* to, int value, std::size_t count);
int dos_memcmp(const void* a, const void* b, std::size_t count) noexcept;
void* dos_memchr(const void* where, int value, std::size_t count) noexcept;
std::size_t dos_strlen(const char* text) noexcept;
}

namespace configqx {
namespace {

// Room for the farthest range used below: memcpy to start 39 with count 24 ends at index 62.
constexpr std::size_t kSize = 64;
using Buffer = std::array<unsigned char, kSize>;

// Since 37 is odd, the 64 bytes all differ modulo 256 (1, 38, 75, ...), so a byte taken from a
// wrong offset cannot pass for the right one.
Buffer pattern() {
    Buffer b{};
    for (std::size_t i = 0; i < kSize; ++i) b[i] = static_cast<unsigned char>(i * 37 + 1);
    return b;
}

// memcmp promises only the sign of its result, so both answers are reduced to -1, 0 or 1 before
// they are compared.
int sign(int n) {
    return (n > 0) - (n < 0);
}

// Every overlap, either way round, from unaligned starts.
TEST(DosMemoryFunctions, MemmoveCopiesOverlappingRangesAsTheHostDoes) {
    for (std::size_t from = 0; from < 20; ++from) {
        for (std::size_t to = 0; to < 20; ++to) {
            for (std::size_t count = 0; count <= 40; ++count) {
                Buffer ours = pattern();
                Buffer host = pattern();
                void* got = dos_memmove(ours.data() + to, ours.data() + from, count);
                std::memmove(host.data() + to, host.data() + from, count);
                ASSERT_EQ(got, ours.data() + to);
                // The whole buffers are compared, so a stray write outside the moved range fails
                // too.
                ASSERT_EQ(ours, host) << "from " << from << " to " << to << ", " << count;
            }
        }
    }
}

TEST(DosMemoryFunctions, MemcpyAndMemsetFromUnalignedStarts) {
    for (std::size_t from = 0; from < 8; ++from) {
        // The source ends before index 31 (start 7, count 24) and the target starts at 32 or
        // later: memcpy's ranges must not overlap.
        for (std::size_t to = 32; to < 40; ++to) {
            for (std::size_t count = 0; count <= 24; ++count) {
                Buffer ours = pattern();
                Buffer host = pattern();
                ASSERT_EQ(dos_memcpy(ours.data() + to, ours.data() + from, count),
                          ours.data() + to);
                std::memcpy(host.data() + to, host.data() + from, count);
                ASSERT_EQ(ours, host) << "memcpy from " << from << " to " << to << ", " << count;
                // memset stores the value as an unsigned char, so 0x1A5 must write 0xA5.
                ASSERT_EQ(dos_memset(ours.data() + from, 0x1A5, count), ours.data() + from);
                std::memset(host.data() + from, 0x1A5, count);
                ASSERT_EQ(ours, host) << "memset at " << from << ", " << count;
            }
        }
    }
}

TEST(DosMemoryFunctions, MemcmpMemchrAndStrlenAnswerAsTheHostDoes) {
    const Buffer base = pattern();
    for (std::size_t at = 0; at < 24; ++at) {
        for (std::size_t count = 0; count <= 24; ++count) {
            Buffer other = base;
            // A difference before, at and after the end of the range, high
            // bytes included, so that the order is unsigned.
            for (std::size_t change : {at, at + count / 2, at + count}) {
                for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
                    // Starting from base again keeps the buffers at most one byte apart. With at 4
                    // and count 10 the changes fall on 4, 9 and 14, and the last, just past the
                    // range, must not count.
                    other = base;
                    other[change] = value;
                    ASSERT_EQ(sign(dos_memcmp(base.data() + at, other.data() + at, count)),
                              sign(std::memcmp(base.data() + at, other.data() + at, count)))
                        << "memcmp at " << at << ", " << count << ", change at " << change;
                    ASSERT_EQ(dos_memchr(other.data() + at, value, count),
                              std::memchr(other.data() + at, value, count))
                        << "memchr at " << at << ", " << count;
                    // memchr too looks only at the low byte: 0x17F must find what 0x7F finds.
                    ASSERT_EQ(dos_memchr(other.data() + at, value + 0x100, count),
                              std::memchr(other.data() + at, value + 0x100, count));
                }
            }
        }
        char text[40] = {};
        for (std::size_t length = 0; length < 16; ++length) {
            // Wipes out the terminator of the previous length. The last byte stays zero, and at +
            // length reaches 38 at most, inside the 40 bytes.
            std::memset(text, 'x', sizeof text - 1);
            text[at + length] = '\0';
            ASSERT_EQ(dos_strlen(text + at), std::strlen(text + at));
        }
    }
}

}  // namespace
}  // namespace configqx
