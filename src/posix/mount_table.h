#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace configqx {

// The type of the file system mounted from device `major`:`minor`, as the
// mount table (the text of /proc/self/mountinfo) lists it, such as "vfat"
// or "fuse.fusefat"; nothing when no line lists that device.
std::optional<std::string> mount_type(std::string_view mountinfo, unsigned major, unsigned minor);

// Whether a file system of this type gives new files DOS short names of its
// own making: the FUSE FAT driver fusefat names every new file ~1, ~2...
bool type_makes_up_short_names(std::string_view type);

// Why no new file is made on such a volume, and what gives a file its own
// short name.
inline constexpr const char* kNoDosName =
    "DOS would not find a new file that fusefat makes; use the kernel's FAT driver, a DOSBox "
    "folder mount or mtools";

// Whether the volume that holds the open folder `folder` (a descriptor, or
// AT_FDCWD) is of such a type, by this process's mount table; false where
// the table cannot be read.
bool volume_makes_up_short_names(int folder);

}  // namespace configqx
