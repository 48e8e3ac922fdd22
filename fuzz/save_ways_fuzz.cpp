// A save into a folder the input makes up: the launcher file absent, a
// file or a link (to a file, to nothing, to a link; the user's, root's or
// another's), with a second name, attributes, no write bit or another
// owner, in a shared folder or not, with old contents of any length, and
// one adversity: a full volume (short writes or ENOSPC, truncates refused,
// no room for a new file), one write that lies, or one call that fails.
// Afterwards the file the launcher name leads to holds its old bytes or
// the new line, "saved" only with the new line, every other file is as it
// was, no temporary file is left and no handle stays open; a link of
// another's is never written through.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "launcher/dos_names.h"
#include "launcher/launcher_file.h"
#include "launcher/launcher_format.h"
#include "memory_sys_calls.h"
#include "support/option_configs.h"

using namespace configqx;
using fuzzing::MemorySysCalls;

namespace {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool bit() { return (byte() & 1) != 0; }
    std::string rest(std::size_t most) {
        std::string out;
        while (at_ < size_ && out.size() < most) out += static_cast<char>(data_[at_++]);
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr int kErrors[] = {EIO, ENOSPC, EACCES, EPERM, EINTR, EROFS, EDQUOT, EINVAL};

std::uint64_t owner_of(std::uint8_t pick) {
    return pick % 3 == 0 ? MemorySysCalls::kUser : pick % 3 == 1 ? 0 : MemorySysCalls::kOther;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    MemorySysCalls sys;
    const std::uint8_t shape = in.byte();
    const std::uint8_t traits = in.byte();
    const std::uint8_t adversity = in.byte();
    const std::uint8_t where = in.byte();
    const std::uint8_t how = in.byte();
    const std::size_t low = in.byte();
    const std::size_t number = low | static_cast<std::size_t>(in.byte()) << 8;
    const LaunchConfig config = testing::config_from_number(number);
    const std::string old = in.rest(200);

    // The launcher name: nothing, a file, a link to T.BAT, or a link to a
    // link to T.BAT; T.BAT there or not. Each link's owner is picked.
    const std::string launcher = "QXS.BAT";
    std::string file = launcher;  // what the name leads to
    bool others_link = false;
    switch (shape & 3) {
        case 0: break;
        case 1: sys.files[launcher] = old; break;
        case 2:
        case 3: {
            std::string from = launcher;
            if ((shape & 3) == 3) {
                sys.links[from] = "L.BAT";
                sys.owners[from] = owner_of(shape >> 2);
                others_link |= sys.owners[from] == MemorySysCalls::kOther;
                from = "L.BAT";
            }
            sys.links[from] = "T.BAT";
            sys.owners[from] = owner_of(shape >> 4);
            others_link |= sys.owners[from] == MemorySysCalls::kOther;
            if (shape & 0x40) sys.files["T.BAT"] = old;
            file = "T.BAT";
            break;
        }
    }
    sys.files["OTHER.BAT"] = "someone else's\r\n";
    const bool exists = sys.files.count(file) != 0;
    if (exists) {
        if (traits & 1) sys.second_name.insert(file);
        if (traits & 2) sys.with_attributes.insert(file);
        if (traits & 4) sys.read_only.insert(file);
        if (traits & 8) sys.owners[file] = MemorySysCalls::kOther;
    }
    sys.folder_shared = (traits & 0x10) != 0;
    sys.folder_owner = traits & 0x20 ? 0 : MemorySysCalls::kUser;

    // One adversity at a time: each alone must leave the old bytes or the
    // new line, which two together (a lie and a full volume) may not.
    switch (adversity % 4) {
        case 0: break;
        case 1:
            sys.capacity = sys.files["OTHER.BAT"].size() + old.size() + where % 24;
            sys.short_writes_when_full = (how & 1) != 0;
            sys.refuses_truncates = (how & 2) != 0;
            sys.no_room_for_new_files = (how & 4) != 0;
            break;
        case 2:
            sys.lie_at_write = 1 + where % 4;
            sys.lie = static_cast<MemorySysCalls::Lie>(how % 3);
            break;
        case 3:
            sys.fail_at_call = 1 + where;
            sys.fail_error = kErrors[how % std::size(kErrors)];
            break;
    }

    const auto before = sys.files;
    const auto links_before = sys.links;
    FileFailure why;
    const bool saved = save_launcher(config, sys, &why);
    const std::string line = launcher_line(config);

    if (sys.has_open_files()) std::abort();
    if (sys.links != links_before) std::abort();
    // No file but the one the name leads to changed, and none was added but
    // a temporary file whose removal was the call that failed.
    for (const auto& [name, content] : sys.files) {
        if (name == file) continue;
        auto was = before.find(name);
        if (was == before.end() && sys.remove_failed && is_temp_name(name)) continue;
        if (was == before.end() || was->second != content) std::abort();
    }
    for (const auto& [name, content] : before) {
        if (name != file && !sys.files.count(name)) std::abort();
    }
    const auto now = sys.files.find(file);
    const bool holds_new = now != sys.files.end() && now->second == line;
    const bool as_before =
        exists ? now != sys.files.end() && now->second == old : now == sys.files.end();
    if (saved && !holds_new) std::abort();
    if (!holds_new && !as_before) std::abort();
    if (!saved && why.cause.empty()) std::abort();
    // Another's link is followed neither to write nor to make a file.
    if (others_link && (saved || !as_before)) std::abort();
    return 0;
}
