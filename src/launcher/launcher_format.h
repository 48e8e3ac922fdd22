#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/byte_search.h"
#include "options/launch_config.h"

namespace configqx {

inline constexpr std::string_view kCommandWord = "qx-terr ";

// The codes joined in file order, the order of kOptions.
std::string switch_string(const LaunchConfig& config);
// The whole launcher file as the save step writes it, line end included.
std::string launcher_line(const LaunchConfig& config);
// The length of the line with every switch set, the longest a save writes.
std::size_t longest_launcher_line();

// Reads the first line of a launcher file as it streams in, chunk by chunk,
// in constant memory: the first eight characters are skipped, and the rest
// up to the line end is only searched for switch characters.
class FirstLineScanner {
  public:
    FirstLineScanner();

    // Takes the next piece of the file; once the line end has been seen,
    // done() is true and further pieces are ignored.
    void feed(std::string_view chunk);
    bool done() const { return done_; }
    // True once any byte at all was fed: a zero-byte file holds no line.
    bool saw_any_byte() const { return saw_any_byte_; }
    // Sets every code from the switch part seen so far.
    void apply_to(LaunchConfig& config) const;

  private:
    std::array<bool, 256> seen_{};
    // The line ends and the switch characters not seen yet.
    ByteSet wanted_;
    std::size_t skipped_ = 0;
    bool done_ = false;
    bool saw_any_byte_ = false;
};

}  // namespace configqx
