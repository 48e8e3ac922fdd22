#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace configqx {

// A set of byte values below 128 (larger ones are not taken) that can be
// searched for fast: a long first line of a launcher file is searched at
// memory speed.
class ByteSet {
  public:
    void add(std::uint8_t b);
    void remove(std::uint8_t b);

    // The index of the first byte of [data, data + size) in the set, or
    // size when there is none.
    std::size_t find_first(const std::uint8_t* data, std::size_t size) const;

  private:
    void rebuild();

    std::array<bool, 256> members_{};
    // For the vector search: a byte is in the set when the bits its low
    // and its high nibble select have one in common. Every high nibble
    // has a bit of its own, so the test is exact.
    alignas(16) std::array<std::uint8_t, 16> low_{};
    alignas(16) std::array<std::uint8_t, 16> high_{};
};

}  // namespace configqx
