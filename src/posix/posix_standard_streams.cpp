/*
 * Writes text to the standard streams and words the last failure.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.h"
#include "posix/full_write.h"

namespace configqx {

bool write_standard(StandardStream stream, std::string_view text) {
    return write_fully(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, text);
}

std::string last_write_failure() {
    // Ask straight after the failed write, as later calls may change errno.
    return std::strerror(errno);
}

}  // namespace configqx
