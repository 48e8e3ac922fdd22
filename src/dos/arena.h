#pragma once

#include <cstddef>
#include <cstdint>

namespace configqx::dos {

// The heap of the DOS build: first fit over one fixed block of memory, with
// neighbouring free blocks joined again on release, so that the strings
// the screens make and drop at every key never wear the heap down. Each
// block carries a header of its size; sizes are rounded up to it.
class Arena {
  public:
    Arena(void* memory, std::size_t size);
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Nothing when no free block is large enough.
    void* allocate(std::size_t size);
    void release(void* pointer);

  private:
    struct Block {
        std::size_t size;  // of the whole block, header included
        Block* next_free;  // in address order; only while free
    };
    static constexpr std::size_t kHeader = sizeof(std::size_t);
    static constexpr std::size_t kSmallest = sizeof(Block);

    Block* free_ = nullptr;
};

}  // namespace configqx::dos
