#include "dos/real_machine.h"

#include <cstdint>

// Set by the INT 24h handler of the start code: the error code plus one,
// 0 while no critical error came.
extern "C" volatile std::uint16_t critical_error_seen;

namespace configqx::dos {
namespace {

// The offset of a near pointer in the program's one segment.
std::uint32_t offset_of(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// One software interrupt; the number must be known when compiling. DOS
// gives no promise for DS, ES and BP (INT 21h AH=59h destroys all three),
// and old BIOSes clobber BP in INT 10h, so the three are kept here.
template <std::uint8_t kNumber>
void call(Registers& regs) {
    std::uint32_t a = regs.ax, b = regs.bx, c = regs.cx, si = regs.si;
    std::uint32_t d = regs.ds_dx ? offset_of(regs.ds_dx) : regs.dx;
    std::uint32_t di = regs.es_di ? offset_of(regs.es_di) : regs.di;
    bool carry = false, zero = false;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "int %[number]\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(si), "+D"(di), "=@ccc"(carry), "=@ccz"(zero)
        : [number] "i"(kNumber)
        : "memory");
    regs.ax = static_cast<std::uint16_t>(a);
    regs.bx = static_cast<std::uint16_t>(b);
    regs.cx = static_cast<std::uint16_t>(c);
    regs.dx = static_cast<std::uint16_t>(d);
    regs.si = static_cast<std::uint16_t>(si);
    regs.di = static_cast<std::uint16_t>(di);
    regs.carry = carry;
    regs.zero = zero;
}

}  // namespace

void RealMachine::interrupt(std::uint8_t number, Registers& regs) {
    switch (number) {
        case vector::kVideo: call<vector::kVideo>(regs); break;
        case vector::kKeyboard: call<vector::kKeyboard>(regs); break;
        case vector::kDos: call<vector::kDos>(regs); break;
        default: regs.carry = true; break;
    }
}

std::uint8_t RealMachine::in(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void RealMachine::out(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

std::uint8_t RealMachine::bios_byte(std::uint16_t offset) {
    std::uint8_t value;
    std::uint32_t where = offset;
    asm volatile(
        "pushw %%es\n\t"
        "movw $0x40, %%ax\n\t"
        "movw %%ax, %%es\n\t"
        "movb %%es:(%%bx), %%al\n\t"
        "popw %%es"
        : "=a"(value)
        : "b"(where)
        : "memory");
    return value;
}

std::uint32_t RealMachine::ticks() {
    // The timer interrupt may change the count between two byte reads: read
    // it until two reads agree.
    for (;;) {
        std::uint32_t first = 0, second = 0;
        for (int i = 3; i >= 0; --i) first = (first << 8) | bios_byte(0x6C + i);
        for (int i = 3; i >= 0; --i) second = (second << 8) | bios_byte(0x6C + i);
        if (first == second) return first;
    }
}

void RealMachine::put_cells(std::uint16_t segment, std::size_t cell, const std::uint16_t* cells,
                            std::size_t count) {
    std::uint32_t source = offset_of(cells);
    std::uint32_t target = static_cast<std::uint32_t>(cell * 2);
    std::uint32_t words = static_cast<std::uint32_t>(count);
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "cld\n\t"
        "rep movsw\n\t"
        "popw %%es"
        : "+S"(source), "+D"(target), "+c"(words)
        : "r"(segment)
        : "memory");
}

int RealMachine::take_critical_error() {
    const std::uint16_t seen = critical_error_seen;
    critical_error_seen = 0;
    return seen == 0 ? -1 : seen - 1;
}

}  // namespace configqx::dos
