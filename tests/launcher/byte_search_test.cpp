/*
 * Checks that ByteSet::find_first gives the index of the first byte that belongs to the set, or
 * the size of the data when none does. The tests build a set with add and remove, then search
 * through one helper, first with hits placed by hand, then with near misses, and last with random
 * data against the standard library's search.
 */
#include "launcher/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace configqx {
namespace {

// Turns npos into the size, the answer find_first gives for no match, so that the two results
// compare directly.
std::size_t naive(const std::string& data, const std::string& members) {
    const std::size_t at = data.find_first_of(members);
    return at == std::string::npos ? data.size() : at;
}

std::size_t find(const std::string& data, const ByteSet& set) {
    return set.find_first(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

TEST(ByteSet, FindsTheFirstMemberAtEveryPositionOfLongAndShortRuns) {
    ByteSet set;
    for (char c : std::string("\r\n2aAbB19eEzZpPdD")) set.add(static_cast<std::uint8_t>(c));
    // Sizes on both sides of 64 and 128, and an empty run, whose answer is 0.
    for (std::size_t size : {0u, 1u, 31u, 63u, 64u, 65u, 127u, 128u, 300u}) {
        const std::string filler(size, 'x');
        EXPECT_EQ(find(filler, set), size);
        for (std::size_t pos = 0; pos < size; ++pos) {
            for (char member : {'\n', 'Z', 'd', '9'}) {
                std::string data = filler;
                data[pos] = member;
                ASSERT_EQ(find(data, set), pos) << size << " " << pos << " " << member;
            }
        }
    }
}

TEST(ByteSet, NeighboursOfMembersAndHighBytesAreNoMembers) {
    ByteSet set;
    set.add('a');
    set.add('\n');
    // Same low nibble or same high nibble as a member, but not a member.
    std::string near = "qQ1A!`b\x0b\x1a\x8a\xe1\x81\xff";
    std::string data = std::string(100, 'x') + near + std::string(100, 'x');
    EXPECT_EQ(find(data, set), data.size());
    set.remove('a');
    // Once removed, 'a' is passed over seventy times, while '\n' is still found at 70.
    EXPECT_EQ(find(std::string(70, 'a') + "\n", set), 70u);
}

TEST(ByteSet, AgreesWithANaiveSearchOnRandomData) {
    // A fixed seed repeats the same data on every run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        ByteSet set;
        std::string members;
        for (int k = 0; k < 1 + round % 6; ++k) members += static_cast<char>(random() % 128);
        for (char m : members) set.add(static_cast<std::uint8_t>(m));
        std::string data(random() % 400, '\0');
        // Odd rounds draw from all 256 byte values, even ones from 60 to 99 only.
        for (char& c : data)
            c = static_cast<char>(random() % (round % 2 ? 256 : 40) + (round % 2 ? 0 : 60));
        ASSERT_EQ(find(data, set), naive(data, members)) << round;
    }
}

}  // namespace
}  // namespace configqx
