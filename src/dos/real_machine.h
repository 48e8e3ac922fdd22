#pragma once

#include "dos/dos_machine.h"

namespace configqx::dos {

// The PC the DOS build runs on, by inline assembly; only the DOS build
// compiles it.
class RealMachine : public Machine {
  public:
    void interrupt(std::uint8_t number, Registers& regs) override;
    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t bios_byte(std::uint16_t offset) override;
    std::uint32_t ticks() override;
    void put_cells(std::uint16_t segment, std::size_t cell, const std::uint16_t* cells,
                   std::size_t count) override;
    int take_critical_error() override;
};

}  // namespace configqx::dos
