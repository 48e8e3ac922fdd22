#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform.h"

namespace configqx {

namespace {

// The path of the running program, from Linux's /proc; empty where there is none.
std::filesystem::path own_path() {
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

}  // namespace

// An install puts the doc folder at the same place from the program's
// folder whatever its prefix: LICENSE there after cmake --install, Debian's
// copyright file in the package.
std::string licence_place() {
    const std::filesystem::path program = own_path();
    if (!program.empty()) {
        const std::filesystem::path docs =
            (program.parent_path() / CONFIGQX_DOCS_FROM_PROGRAM).lexically_normal();
        for (const char* name : {"LICENSE", "copyright"}) {
            std::error_code error;
            if (std::filesystem::is_regular_file(docs / name, error)) return (docs / name).string();
        }
    }
    return "the LICENSE file that comes with the program";
}

}  // namespace configqx
