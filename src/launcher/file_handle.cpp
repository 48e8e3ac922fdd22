/*
 * Loops that carry partial reads and writes on to the full count; a failure comes back as false
 * with the cause in errno.
 */
#include "launcher/file_handle.h"

#include "retry_on_eintr.h"

namespace configqx {

bool write_all_at(SysCalls& sys, int handle, std::string_view data, ShortWrites short_writes) {
    std::uint64_t offset = 0;
    while (!data.empty()) {
        auto n =
            retry_on_eintr([&] { return sys.write_at(handle, offset, data.data(), data.size()); });
        if (n < 0) return false;
        // A short count sets no errno, so one is supplied: 3 of 10 bytes taken fails here, while
        // kGoOn loops for the other 7.
        if (static_cast<std::size_t>(n) < data.size() && short_writes == ShortWrites::kFullDisk) {
            errno = ENOSPC;
            return false;
        }
        // Only kGoOn gets here; without progress the loop would never end.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        offset += static_cast<std::uint64_t>(n);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_start(SysCalls& sys, int handle, std::size_t count, std::string& out) {
    out.assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        auto n = retry_on_eintr([&] { return sys.read(handle, out.data() + got, count - got); });
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts the zero padding when the file ends early.
    out.resize(got);
    return true;
}

}  // namespace configqx
