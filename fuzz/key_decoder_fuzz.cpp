// Any byte stream, in any split, decodes to well-formed keys without a
// hang; every byte is consumed; when the pieces come close together the
// split makes no difference; and the pauses of a slow link make none
// either, except one right after an Esc, which makes that Esc a key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "posix/key_decoder.h"

using namespace configqx;

namespace {

std::vector<std::string> drain(KeyDecoder& d) {
    std::vector<std::string> keys;
    while (auto k = d.next_key()) keys.push_back(*k);
    return keys;
}

void check_keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        if (k.empty() || k.size() > 2) std::abort();
        if (k.size() == 2 && k[0] != '\0') std::abort();
        if (k == "\x7f") std::abort();  // the erase character always arrives as 8
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool utf8 = data[0] & 1;
    const std::uint8_t split_seed = data[1];
    std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);

    KeyDecoder::Options options;
    options.utf8 = utf8;

    const std::int64_t all_waits = options.silence_ms + 1;
    KeyDecoder whole(options);
    whole.feed(stream, 0);
    whole.tick(all_waits);
    if (whole.deadline()) std::abort();  // nothing left half-read
    const auto expected = drain(whole);
    check_keys(expected);
    if (expected.size() > stream.size()) std::abort();

    // The same bytes in pieces, each within the wait of the one before.
    KeyDecoder split(options);
    std::int64_t now = 0;
    std::size_t pos = 0;
    std::size_t step = 1 + split_seed % 7;
    while (pos < stream.size()) {
        std::size_t n = std::min(step, stream.size() - pos);
        split.feed(std::string_view(stream).substr(pos, n), now);
        split.tick(now);
        pos += n;
        now += 1 + (split_seed >> 4);  // well inside the wait
        step = 1 + (step * 5 + 3) % 9;
    }
    split.tick(now + all_waits);
    if (split.deadline()) std::abort();
    if (drain(split) != expected) std::abort();

    // The same pieces with pauses of a slow link between them, longer than
    // the Esc wait and shorter than the silence, never right after an Esc.
    KeyDecoder slow_link(options);
    now = 0;
    pos = 0;
    step = 1 + split_seed % 7;
    while (pos < stream.size()) {
        std::size_t n = std::min(step, stream.size() - pos);
        slow_link.feed(std::string_view(stream).substr(pos, n), now);
        pos += n;
        const bool after_esc = stream[pos - 1] == '\x1b';
        now += after_esc ? 1 : options.escape_wait_ms + split_seed * 7;
        slow_link.tick(now);
        step = 1 + (step * 5 + 3) % 9;
    }
    slow_link.tick(now + all_waits);
    if (slow_link.deadline()) std::abort();
    if (drain(slow_link) != expected) std::abort();

    // With silences between the bytes every byte stands alone; still well
    // formed.
    KeyDecoder slow(options);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        slow.feed(std::string_view(stream).substr(i, 1), static_cast<std::int64_t>(i) * all_waits);
    }
    slow.tick(static_cast<std::int64_t>(stream.size() + 1) * all_waits);
    if (slow.deadline()) std::abort();
    check_keys(drain(slow));
    return 0;
}
