/*
 * Tells from an open folder whether its volume's driver makes up DOS short names. The folder's
 * device number picks a line of the mount table, and the file system type on that line is compared
 * with the known FUSE drivers. A failed step or a device that is not listed gives false.
 */
#include "posix/mount_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace configqx {
namespace {

constexpr const char* kMountTable = "/proc/self/mountinfo";
// A FUSE file system's type is "fuse." or "fuseblk." and its program's name.
constexpr std::string_view kFuseTypes[] = {"fuse.", "fuseblk."};
constexpr std::string_view kDriversWithMadeUpNames[] = {"fusefat"};

// The next field of a line, split at blanks.
std::string_view next_field(std::string_view& line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    std::string_view field = line.substr(0, end);
    // The blank after the field stays in the line, as the next call skips it; an empty field means
    // the line is used up.
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

}  // namespace

std::optional<std::string> mount_type(std::string_view mountinfo, unsigned major, unsigned minor) {
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        // Mount id, parent id, then the device; the optional fields end
        // with a lone "-", after which comes the type.
        next_field(line);
        next_field(line);
        // For 8:1, the line "30 25 8:1 / /mnt rw - vfat /dev/sdb1 rw" gives "vfat".
        if (next_field(line) != device) continue;
        for (std::string_view field = next_field(line); !field.empty(); field = next_field(line)) {
            if (field == "-") {
                std::string_view type = next_field(line);
                if (!type.empty()) return std::string(type);
                // Leaves only this line; a later one may still match.
                break;
            }
        }
    }
    return std::nullopt;
}

bool type_makes_up_short_names(std::string_view type) {
    for (std::string_view fuse : kFuseTypes) {
        if (!type.starts_with(fuse)) continue;
        // "fuse.fusefat" leaves "fusefat", which must match whole.
        const std::string_view program = type.substr(fuse.size());
        for (std::string_view driver : kDriversWithMadeUpNames) {
            if (program == driver) return true;
        }
    }
    return false;
}

bool volume_makes_up_short_names(int folder) {
    struct stat st;
    if (::fstatat(folder, ".", &st, 0) != 0) return false;
    std::ifstream table(kMountTable);
    if (!table) return false;
    std::ostringstream text;
    text << table.rdbuf();
    // The table's text lives only until this statement ends, so mount_type returns a string of its
    // own, not a view.
    const auto type = mount_type(text.str(), major(st.st_dev), minor(st.st_dev));
    return type && type_makes_up_short_names(*type);
}

}  // namespace configqx
