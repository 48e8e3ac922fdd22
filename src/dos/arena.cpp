/*
 * Keeps the list of free blocks inside the free memory itself, sorted by address. Allocation cuts
 * from the front of the first block that fits; release finds the block's place and joins it with
 * adjoining free blocks. The size in front of each block stays while it is in use, so release
 * needs only the pointer.
 */
#include "dos/arena.h"

namespace configqx::dos {
namespace {

constexpr std::size_t round_up(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

}  // namespace

Arena::Arena(void* memory, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const auto aligned = round_up(start, kHeader);
    if (size < aligned - start + kSmallest) return;
    free_ = reinterpret_cast<Block*>(aligned);
    free_->size = (size - (aligned - start)) / kHeader * kHeader;
    free_->next_free = nullptr;
}

void* Arena::allocate(std::size_t size) {
    // The limit keeps the additions below from wrapping round to a small size.
    if (size > ~std::size_t{0} / 2) return nullptr;
    std::size_t need = round_up(size + kHeader, kHeader);
    // Once released, the block must hold the list link too: with 8-byte sizes and pointers, a
    // request for 0 bytes is raised from 8 to 16.
    if (need < kSmallest) need = kSmallest;
    for (Block** link = &free_; *link != nullptr; link = &(*link)->next_free) {
        Block* block = *link;
        if (block->size < need) continue;
        // A rest too small for a Block cannot stand in the list, so the caller gets it too.
        if (block->size - need >= kSmallest) {
            // Split: the rest stays free in the block's place in the list.
            auto* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(block) + need);
            rest->size = block->size - need;
            rest->next_free = block->next_free;
            block->size = need;
            *link = rest;
        } else {
            *link = block->next_free;
        }
        return reinterpret_cast<char*>(block) + kHeader;
    }
    return nullptr;
}

void Arena::release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = reinterpret_cast<Block*>(static_cast<char*>(pointer) - kHeader);
    Block* before = nullptr;
    Block* after = free_;
    while (after != nullptr && after < block) {
        before = after;
        after = after->next_free;
    }
    block->next_free = after;
    // Joining with the block after comes first, so that the block before can take over the
    // combined size and link.
    if (after != nullptr &&
        reinterpret_cast<char*>(block) + block->size == reinterpret_cast<char*>(after)) {
        block->size += after->size;
        block->next_free = after->next_free;
    }
    if (before == nullptr) {
        free_ = block;
    } else if (reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(block)) {
        before->size += block->size;
        before->next_free = block->next_free;
    } else {
        before->next_free = block;
    }
}

}  // namespace configqx::dos
