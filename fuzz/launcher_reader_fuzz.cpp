// Any launcher file reads to valid codes; every file the save step
// can write reads back to exactly the codes written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "memory_sys_calls.h"
#include "support/option_configs.h"

using namespace configqx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzing::MemorySysCalls sys;
    sys.read_piece = 1 + data[0] % 64;
    sys.files["QXS.BAT"] = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

    LaunchConfig config;
    ReloadOutcome outcome = reload_launcher(config, sys);
    if (outcome == ReloadOutcome::kMissing) std::abort();
    if (outcome == ReloadOutcome::kFailed && size > 1) std::abort();  // only empty files fail
    if (!testing::codes_are_valid(config) || config.key_name != "QXS") std::abort();
    if (sys.has_open_files()) std::abort();

    // The first bytes also pick a configuration: save it, read it back.
    std::size_t number = 0;
    for (std::size_t i = 0; i < size && i < sizeof number; ++i) number = number << 8 | data[i];
    const LaunchConfig saved = testing::config_from_number(number);
    if (!save_launcher(saved, sys)) std::abort();
    if (sys.files["QXS.BAT"] != launcher_line(saved)) std::abort();
    LaunchConfig loaded = config;
    if (reload_launcher(loaded, sys) != ReloadOutcome::kLoaded || !(loaded == saved)) std::abort();
    if (sys.files.size() != 1) std::abort();  // no temporary file left
    return 0;
}
