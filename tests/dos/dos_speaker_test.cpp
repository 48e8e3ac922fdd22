#include "dos/dos_speaker.h"

#include <gtest/gtest.h>

#include "dos/dos_console.h"
#include "dos/fake_machine.h"

namespace configqx::dos {
namespace {

using testing::FakeMachine;

TEST(DosSpeaker, ATonePlaysTheFrequencyForWholeTicksAndEndsWithTheSpeakerOff) {
    for (int ticks : {1, 2, 5}) {
        FakeMachine pc;
        pc.tick_count = 100;
        pc.gate = 0x30;  // other bits of port 61h are not ours
        sound_tone(pc, 1000, ticks);
        ASSERT_EQ(pc.port_writes.size(), 5u);
        EXPECT_EQ(pc.port_writes[0].port, 0x43);
        EXPECT_EQ(pc.port_writes[0].value, 0xB6);
        const int divisor = pc.port_writes[1].value | (pc.port_writes[2].value << 8);
        EXPECT_EQ(divisor, 1193);  // 1193182 Hz / 1000
        const auto& on = pc.port_writes[3];
        const auto& off = pc.port_writes[4];
        EXPECT_EQ(on.port, 0x61);
        EXPECT_EQ(on.value, 0x33);
        EXPECT_EQ(off.port, 0x61);
        EXPECT_EQ(off.value, 0x30);
        // On at the start of a tick, off once `ticks` more have begun.
        EXPECT_EQ(on.tick, 101u);
        EXPECT_EQ(off.tick - on.tick, static_cast<std::uint32_t>(ticks));
    }
}

TEST(DosSpeaker, TheTickCountWrappingAtMidnightEndsTheWaitAllTheSame) {
    FakeMachine pc;
    pc.tick_count = FakeMachine::kTicksPerDay - 1;  // the last tick of the day
    pc.reads_per_tick = 1;
    wait_ticks(pc, 3);
    // The same five ticks as any other time of day (the first read is one),
    // counted on from midnight.
    EXPECT_EQ(pc.tick_count, 4u);
}

TEST(DosSpeaker, TheSpeakerGoesOffWithTheObjectOnEveryWayOut) {
    FakeMachine pc;
    {
        Speaker speaker(pc, 440);
        EXPECT_TRUE(pc.speaker_on());
    }
    EXPECT_FALSE(pc.speaker_on());
    // Left on by anyone: the console's end switches it off.
    pc.gate = 0x33;
    DosConsole console(pc);
    console.finish();
    EXPECT_FALSE(pc.speaker_on());
}

TEST(DosSpeaker, TheLengthInTicksIsReadFromTheBitsOfTheRealNumber) {
    const std::pair<double, int> cases[] = {{1.0, 1},  {0.0, 0},       {0.4, 0},      {0.5, 1},
                                            {1.49, 1}, {1.5, 2},       {2.0, 2},      {18.2, 18},
                                            {-1.0, 0}, {1e9, 1 << 20}, {1234.6, 1235}};
    for (const auto& [value, ticks] : cases) EXPECT_EQ(whole_ticks(value), ticks) << value;
}

TEST(DosSpeaker, TheConsoleToneIsTheFrequencyAndLengthTheEditorAsks) {
    FakeMachine pc;
    DosConsole console(pc);
    console.start_up(0);
    const std::uint32_t before = pc.tick_count;
    console.play_tone(1000, 1.0);
    EXPECT_FALSE(pc.speaker_on());
    EXPECT_LE(pc.tick_count - before, 3u);
    int gate_writes = 0;
    for (const auto& write : pc.port_writes) gate_writes += write.port == 0x61;
    EXPECT_EQ(gate_writes, 2);
}

}  // namespace
}  // namespace configqx::dos
