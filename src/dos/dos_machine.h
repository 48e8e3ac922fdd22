#pragma once

#include <cstddef>
#include <cstdint>

// The thin layer between the DOS back ends and the machine: software
// interrupts, I/O ports, the BIOS data area and the text buffer. Everything
// the DOS build decides (the screen mode, key translation, tone timing,
// device names, critical errors, the steps of a save) sits above it, so
// that the host tests can run that logic against a machine of their own.
namespace configqx::dos {

// The registers of one software interrupt. A near pointer stands for the
// segment and offset pair of a call that takes one: in the tiny model DS
// and ES hold the program's own segment, so only the offset counts.
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    const void* ds_dx = nullptr;  // when set, passed as DS:DX (DX is then unused)
    const void* es_di = nullptr;  // when set, passed as ES:DI (DI is then unused)
    bool carry = false;           // out: the carry flag, set on a DOS error
    bool zero = false;            // out: the zero flag (INT 16h: no key waits)

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
    void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// The interrupt vectors the program calls or takes over.
namespace vector {
inline constexpr std::uint8_t kVideo = 0x10, kKeyboard = 0x16, kDos = 0x21;
inline constexpr std::uint8_t kCtrlBreak = 0x23, kCriticalError = 0x24;
}  // namespace vector

class Machine {
  public:
    virtual ~Machine() = default;
    virtual void interrupt(std::uint8_t number, Registers& regs) = 0;
    virtual std::uint8_t in(std::uint16_t port) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
    // One byte of the BIOS data area at segment 40h.
    virtual std::uint8_t bios_byte(std::uint16_t offset) = 0;
    // The BIOS tick count (40h:6Ch), 18.2 ticks a second, read whole.
    virtual std::uint32_t ticks() = 0;
    // Writes `count` cells (character, then attribute) at offset `cell`
    // (counted in cells) of the text buffer at `segment`.
    virtual void put_cells(std::uint16_t segment, std::size_t cell, const std::uint16_t* cells,
                           std::size_t count) = 0;
    // The error code (the low byte of DI: 0 write-protected, 2 drive not
    // ready...) of the last critical error that the INT 24h handler of the
    // program answered with Fail since the last call, or -1 for none.
    virtual int take_critical_error() = 0;
};

}  // namespace configqx::dos
