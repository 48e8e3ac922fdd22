// What the compiled C++ needs from a run time, for the DOS build, which
// links no C library and no C++ run time: the heap, errno and strerror,
// the few functions of the C++ library that are not templates, and the end
// of the program on a fault (memory_functions.cpp has the rest).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "dos/arena.h"
#include "dos/dos_errors.h"
#include "dos/dos_exit.h"
#include "exit_status.h"
#include "platform.h"

extern "C" {

int* __errno_location() noexcept {
    static int value;
    return &value;
}

char* strerror(int error) noexcept {
    return const_cast<char*>(configqx::dos::describe_errno(error));
}

// Called for a pure virtual function that was never overridden.
void __cxa_pure_virtual() {
    configqx::dos::fatal("pure virtual call");
}

// Static objects are not destroyed: DOS takes the whole memory back at the
// end, and the objects that give something back (the console, the
// speaker) are not static.
int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}
void* __dso_handle;

}  // extern "C"

namespace configqx::dos {
namespace {

// The heap: the console's screen model and picture (8.5 KB) and the few
// strings and lists of a step; a whole session, help, name entry and a
// save among 50 files, took 8.6 KB at most.
constexpr std::size_t kHeapSize = 11 * 1024;
alignas(std::max_align_t) unsigned char heap_memory[kHeapSize];

Arena& heap() {
    static Arena arena(heap_memory, sizeof heap_memory);
    return arena;
}

}  // namespace

void fatal(const char* what) {
    write_standard(StandardStream::kError, "configqx: ");
    write_standard(StandardStream::kError, what);
    write_standard(StandardStream::kError, "\r\n");
    exit_program(kInternalErrorStatus);
}

}  // namespace configqx::dos

void* operator new(std::size_t size) {
    void* block = configqx::dos::heap().allocate(size);
    if (block == nullptr) configqx::dos::fatal("out of memory");
    return block;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    configqx::dos::heap().release(block);
}
void operator delete[](void* block) noexcept {
    configqx::dos::heap().release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    configqx::dos::heap().release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    configqx::dos::heap().release(block);
}

// The functions of the C++ library that its templates call on a misuse;
// the program never makes one, so each is a fault that ends it.
namespace std {
void __throw_bad_alloc() {
    configqx::dos::fatal("out of memory");
}
void __throw_bad_array_new_length() {
    configqx::dos::fatal("array too large");
}
void __throw_length_error(const char* what) {
    configqx::dos::fatal(what);
}
void __throw_logic_error(const char* what) {
    configqx::dos::fatal(what);
}
void __throw_out_of_range_fmt(const char* what, ...) {
    configqx::dos::fatal(what);
}

}  // namespace std
