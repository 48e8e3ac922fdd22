#pragma once

#include "dos/dos_machine.h"

namespace configqx::dos {

// The PC speaker, driven by channel 2 of the timer (ports 42h and 43h) and
// gated by the two low bits of port 61h.
namespace speaker_port {
inline constexpr std::uint16_t kTimer2 = 0x42, kTimerMode = 0x43, kGate = 0x61;
inline constexpr std::uint8_t kGateBits = 0x03;    // timer 2 gate, speaker data
inline constexpr std::uint8_t kSquareWave = 0xB6;  // channel 2, low then high byte, mode 3
inline constexpr std::uint32_t kTimerHz = 1193182;
}  // namespace speaker_port

// Switches the speaker off, whatever it was doing.
void speaker_off(Machine& machine);

// The speaker sounding one frequency while the object lives; off again
// when it goes, on every way out of the scope.
class Speaker {
  public:
    Speaker(Machine& machine, int frequency_hz);
    ~Speaker() { speaker_off(machine_); }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

  private:
    Machine& machine_;
};

// Waits for `count` whole ticks of the BIOS clock: first for the next
// tick to begin, then for `count` more, so that the wait is `count` ticks
// long whenever it starts. The count wraps at midnight; only changes count.
void wait_ticks(Machine& machine, int count);

// A tone of `frequency_hz` for `ticks` whole BIOS ticks, the speaker off
// afterwards.
void sound_tone(Machine& machine, int frequency_hz, int ticks);

// The length of a tone in whole ticks, from the real number the program
// gives, rounded to the nearest; read from the number's bits, because the
// DOS build runs on an 80386 that may have no floating-point unit.
int whole_ticks(double duration_ticks);

}  // namespace configqx::dos
