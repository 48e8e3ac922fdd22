/*
 * Sounds tones through timer channel 2 and times them by polling the BIOS tick count. sound_tone
 * waits for a tick to begin, starts a Speaker and waits again; the Speaker's destructor ends the
 * sound. whole_ticks supplies tick counts using integer operations alone.
 */
#include "dos/dos_speaker.h"

#include <cstring>

namespace configqx::dos {

void speaker_off(Machine& machine) {
    using namespace speaker_port;
    machine.out(kGate, static_cast<std::uint8_t>(machine.in(kGate) & ~kGateBits));
}

Speaker::Speaker(Machine& machine, int frequency_hz) : machine_(machine) {
    using namespace speaker_port;
    // The gate stays as it was, so sound_tone still waits out the full length.
    if (frequency_hz <= 0) return;
    // 440 Hz gives 2711 (0A97h), sent as 97h, then 0Ah; below 19 Hz the quotient outgrows 16 bits
    // and is capped.
    std::uint32_t divisor = kTimerHz / static_cast<std::uint32_t>(frequency_hz);
    if (divisor > 0xFFFF) divisor = 0xFFFF;
    if (divisor == 0) divisor = 1;
    machine.out(kTimerMode, kSquareWave);
    machine.out(kTimer2, static_cast<std::uint8_t>(divisor & 0xFF));
    machine.out(kTimer2, static_cast<std::uint8_t>(divisor >> 8));
    machine.out(kGate, static_cast<std::uint8_t>(machine.in(kGate) | kGateBits));
}

void wait_ticks(Machine& machine, int count) {
    std::uint32_t last = machine.ticks();
    for (int changes = 0; changes <= count;) {
        const std::uint32_t now = machine.ticks();
        if (now != last) {
            last = now;
            ++changes;
        }
    }
}

void sound_tone(Machine& machine, int frequency_hz, int ticks) {
    if (ticks <= 0) return;
    wait_ticks(machine, 0);  // to the start of a tick
    Speaker speaker(machine, frequency_hz);
    // wait_ticks sees one change more than its count, so this lasts exactly `ticks` ticks from the
    // edge.
    wait_ticks(machine, ticks - 1);
}

int whole_ticks(double duration_ticks) {
    std::uint64_t bits;
    std::memcpy(&bits, &duration_ticks, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    if ((bits >> 63) != 0 || exponent < -1) return 0;  // negative, or below one half
    if (exponent > 20) return 1 << 20;                 // more than a day: capped
    // Restores the implied leading 1. For 2.5 the exponent is 1, the shift by 50 leaves 5, and (5
    // + 1) >> 1 gives 3.
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // The value times two, so that adding one and halving rounds it.
    const std::uint64_t doubled = mantissa >> (51 - exponent);
    return static_cast<int>((doubled + 1) >> 1);
}

}  // namespace configqx::dos
