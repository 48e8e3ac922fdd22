#pragma once

#include <cstdint>

#include "options/launch_config.h"

namespace configqx::testing {

// One of the 256 configurations the codes allow, picked by eight bits:
// two for the storage, one for each other code.
inline LaunchConfig config_from_bits(std::uint8_t bits) {
    static const char* const kStores[] = {"", "2", "a", "b"};
    LaunchConfig c;
    c.file_store = kStores[bits & 3];
    c.cad_store = bits & 4 ? "1" : "";
    c.graphics_printer = bits & 8 ? "9" : "";
    c.screen_mode = bits & 16 ? "e" : "";
    c.printer_toggle = bits & 32 ? "p" : "";
    c.zenith_toggle = bits & 64 ? "z" : "";
    c.description_toggle = bits & 128 ? "d" : "";
    return c;
}

}  // namespace configqx::testing
