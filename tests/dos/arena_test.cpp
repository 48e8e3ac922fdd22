/*
 * Tests the arena allocator over fixed static buffers: a long random mix of allocations and
 * releases looks for overlapping blocks and free space left split, then a small arena is filled
 * until it refuses and is made to serve again.
 */
#include "dos/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace configqx::dos {
namespace {

TEST(Arena, BlocksDoNotOverlapAndFreedNeighboursJoinAgain) {
    alignas(8) static unsigned char memory[4096];
    Arena arena(memory, sizeof memory);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int round = 0; round < 20000; ++round) {
        if (live.empty() || random() % 3 != 0) {
            const std::size_t size = random() % 120;
            auto* block = static_cast<unsigned char*>(arena.allocate(size));
            if (block == nullptr) continue;
            ASSERT_GE(block, memory);
            ASSERT_LE(block + size, memory + sizeof memory);
            std::memset(block, static_cast<int>(live.size() & 0xFF), size);
            live.emplace_back(block, size);
        } else {
            const std::size_t pick = random() % live.size();
            // The block still holds what was written: no other block touched it.
            const auto [block, size] = live[pick];
            for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], block[0]);
            arena.release(block);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
    }
    for (const auto& [block, size] : live) arena.release(block);
    // All joined again: the whole arena is one block.
    EXPECT_NE(arena.allocate(sizeof memory - 64), nullptr);
}

TEST(Arena, AFullArenaSaysSoAndARequestTooLargeFails) {
    alignas(8) static unsigned char memory[256];
    Arena arena(memory, sizeof memory);
    EXPECT_EQ(arena.allocate(1000), nullptr);
    // The largest size_t wraps to a small number if anything is added to it.
    EXPECT_EQ(arena.allocate(~std::size_t{0}), nullptr);
    void* a = arena.allocate(100);
    void* b = arena.allocate(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two blocks of 100 leave at most 56 of the 256 bytes.
    EXPECT_EQ(arena.allocate(100), nullptr);
    arena.release(a);
    EXPECT_NE(arena.allocate(100), nullptr);
}

}  // namespace
}  // namespace configqx::dos
