#include "launcher/byte_search.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace configqx {
namespace {

std::size_t find_scalar(const std::uint8_t* data, std::size_t size,
                        const std::array<bool, 256>& members) {
    for (std::size_t i = 0; i < size; ++i) {
        if (members[data[i]]) return i;
    }
    return size;
}

#if defined(__x86_64__)
#define CONFIGQX_AVX2 __attribute__((target("avx2")))

CONFIGQX_AVX2 inline __m256i classify(__m256i v, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i lo = _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble));
    __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_and_si256(lo, hi);
}

// One bit for each byte of the 32 that is in the set.
CONFIGQX_AVX2 inline std::uint32_t hits(__m256i classified) {
    const __m256i none = _mm256_cmpeq_epi8(classified, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

// Searches 64 bytes a step; returns the first hit, or where the tail of
// fewer than 64 bytes begins.
CONFIGQX_AVX2 std::size_t find_avx2(const std::uint8_t* data, std::size_t size,
                                    const std::uint8_t* low_table, const std::uint8_t* high_table) {
    const __m256i low =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low_table)));
    const __m256i high =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(high_table)));
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const auto* p = reinterpret_cast<const __m256i*>(data + i);
        __m256i a = classify(_mm256_loadu_si256(p), low, high);
        __m256i b = classify(_mm256_loadu_si256(p + 1), low, high);
        __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any)) continue;
        if (std::uint32_t first = hits(a))
            return i + static_cast<std::size_t>(__builtin_ctz(first));
        return i + 32 + static_cast<std::size_t>(__builtin_ctz(hits(b)));
    }
    return i;
}

bool have_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

}  // namespace

void ByteSet::add(std::uint8_t b) {
    if (b >= 128) return;  // the vector tables cover seven-bit bytes only
    members_[b] = true;
    rebuild();
}

void ByteSet::remove(std::uint8_t b) {
    members_[b] = false;
    rebuild();
}

void ByteSet::rebuild() {
    low_.fill(0);
    high_.fill(0);
    for (int b = 0; b < 128; ++b) {
        if (!members_[static_cast<std::size_t>(b)]) continue;
        const auto bit = static_cast<std::uint8_t>(1u << (b >> 4));
        high_[static_cast<std::size_t>(b >> 4)] = bit;
        low_[static_cast<std::size_t>(b & 15)] |= bit;
    }
}

std::size_t ByteSet::find_first(const std::uint8_t* data, std::size_t size) const {
    std::size_t done = 0;
#if defined(__x86_64__)
    if (have_avx2()) {
        done = find_avx2(data, size, low_.data(), high_.data());
        // Either a hit, or the start of a tail shorter than one step; the
        // scalar search below finds the same hit again in the second case.
        if (size - done >= 64) return done;
    }
#endif
    return done + find_scalar(data + done, size - done, members_);
}

}  // namespace configqx
