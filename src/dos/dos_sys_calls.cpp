#include "dos/dos_sys_calls.h"

#include <cerrno>

#include "dos/dos_errors.h"
#include "launcher/dos_names.h"

namespace configqx::dos {
namespace {

constexpr std::string_view kDevices[] = {"CON",  "NUL",  "PRN",  "AUX",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// Attribute bits of AX=4300h and of a directory entry.
constexpr std::uint16_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectoryBit = 0x10;
constexpr std::uint16_t kArchive = 0x20;
// What a file made in place of another takes over from it.
constexpr std::uint16_t kKeptAttributes = kHidden | kSystem;
// AX=4400h: bit 7 of DX marks a device.
constexpr std::uint16_t kIsDevice = 0x80;
// What FileStatus says of the read-only attribute, in Unix's bits.
constexpr std::uint32_t kWritable = 0666, kReadOnlyBits = 0444;

// Seconds since 1980 of a DOS date and time, in the local time DOS keeps;
// only differences between two such values count.
std::int64_t dos_seconds(std::uint16_t date, std::uint16_t time) {
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int year = 1980 + (date >> 9);
    const int month = (date >> 5) & 15;
    const int day = date & 31;
    std::int64_t days = static_cast<std::int64_t>(year - 1980) * 365 + (year - 1977) / 4;
    if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
    if (month > 2 && year % 4 == 0) days += 1;
    days += day > 0 ? day - 1 : 0;
    return days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
}

// The 43-byte disk transfer area that AH=4Eh and AH=4Fh fill.
struct FindData {
    std::uint8_t reserved[21];
    std::uint8_t attributes;
    std::uint16_t time;
    std::uint16_t date;
    std::uint32_t size;
    char name[13];
} __attribute__((packed));

}  // namespace

bool is_device_name(std::string_view name) {
    const auto slash = name.find_last_of("/\\:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto dot = name.find('.');
    const std::string_view stem = name.substr(0, dot);
    for (const auto device : kDevices) {
        if (equal_ignoring_case(stem, device)) return true;
    }
    return false;
}

void DosSysCalls::fail_with(std::uint16_t code) {
    // A critical error answered with Fail says more than the call's code.
    const int critical = machine_.take_critical_error();
    if (critical >= 0) code = static_cast<std::uint16_t>(dos_error::kCriticalBase + critical);
    set_dos_error(code);
}

bool DosSysCalls::dos(Registers& regs) {
    machine_.take_critical_error();  // one from before is not this call's
    machine_.interrupt(vector::kDos, regs);
    if (!regs.carry) return true;
    Registers extended;
    extended.ax = 0x5900;  // extended error: AX is the code
    machine_.interrupt(vector::kDos, extended);
    fail_with(extended.ax != 0 ? extended.ax : regs.ax);
    return false;
}

int DosSysCalls::open(int, const std::string& name, OpenPurpose purpose, std::uint32_t) {
    if (purpose == OpenPurpose::kFolder || purpose == OpenPurpose::kFolderToSync) {
        return kFolderHandle;
    }
    if (is_device_name(name)) {
        errno = ENODEV;
        return -1;
    }
    Registers regs;
    regs.ds_dx = name.c_str();
    switch (purpose) {
        case OpenPurpose::kRead: regs.ax = 0x3D00; break;
        case OpenPurpose::kWriteInPlace: regs.ax = 0x3D02; break;
        case OpenPurpose::kCreateNew:
            regs.ax = 0x5B00;  // create a new file; fails where the name is taken
            // A new file is one for the next backup, as DOS marks it itself
            // (DOSBox 0.74 does not).
            regs.cx =
                static_cast<std::uint16_t>((new_file_attributes_ & kKeptAttributes) | kArchive);
            break;
        case OpenPurpose::kFolder:
        case OpenPurpose::kFolderToSync: break;
    }
    if (!dos(regs)) {
        // A new name in the folder the program works in, which is there:
        // "not found" can only mean that it has no free entry (DOSBox says
        // so of a full root folder).
        if (purpose == OpenPurpose::kCreateNew && errno == ENOENT) {
            set_dos_error(dos_error::kCannotMakeEntry);
        }
        return -1;
    }
    const int handle = regs.ax;
    // A name that an installed driver took for its device: never used.
    Registers info;
    info.ax = 0x4400;
    info.bx = static_cast<std::uint16_t>(handle);
    if (dos(info) && (info.dx & kIsDevice) != 0) {
        close(handle);
        errno = ENODEV;
        return -1;
    }
    return handle;
}

bool DosSysCalls::transfer(std::uint16_t ax, int handle, const void* buf, std::size_t count,
                           Registers& regs) {
    regs.ax = ax;
    regs.bx = static_cast<std::uint16_t>(handle);
    regs.cx = static_cast<std::uint16_t>(count > 0xFFF0 ? 0xFFF0 : count);
    regs.ds_dx = buf;
    return dos(regs);
}

std::ptrdiff_t DosSysCalls::read(int handle, void* buf, std::size_t count) {
    Registers regs;
    if (!transfer(0x3F00, handle, buf, count, regs)) return -1;
    return regs.ax;
}

bool DosSysCalls::seek(int handle, std::uint32_t offset, std::uint8_t from, std::uint32_t* at) {
    Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x4200 | from);
    regs.bx = static_cast<std::uint16_t>(handle);
    regs.cx = static_cast<std::uint16_t>(offset >> 16);
    regs.dx = static_cast<std::uint16_t>(offset & 0xFFFF);
    if (!dos(regs)) return false;
    if (at) *at = (static_cast<std::uint32_t>(regs.dx) << 16) | regs.ax;
    return true;
}

std::optional<DiskSpace> DosSysCalls::disk_space() {
    Registers regs;
    regs.ax = 0x3600;
    regs.dx = 0;  // the current drive, the only one the program works on
    machine_.interrupt(vector::kDos, regs);
    // AX=FFFFh: a drive that cannot tell (a network drive may not).
    if (regs.carry || regs.ax == 0xFFFF) return std::nullopt;
    return DiskSpace{std::uint32_t{regs.ax} * regs.cx, regs.bx};
}

bool DosSysCalls::has_room(int handle, std::uint32_t end) {
    std::uint32_t size = 0;
    if (!seek(handle, 0, 2, &size)) return false;
    if (end <= size) return true;
    const auto space = disk_space();
    if (!space || space->cluster_bytes == 0) return true;
    // In clusters (32-bit sums: the 80386 code has no 64-bit division):
    // those the file has and those still free against those it needs.
    const std::uint32_t cluster = space->cluster_bytes;
    auto clusters = [&](std::uint32_t bytes) { return bytes / cluster + (bytes % cluster != 0); };
    if (clusters(end) <= clusters(size) + space->free_clusters) return true;
    fail_with(dos_error::kDiskFull);
    return false;
}

std::optional<std::string> DosSysCalls::no_new_file(int, std::uint64_t bytes) {
    const auto space = disk_space();
    if (!space || space->cluster_bytes == 0) return std::nullopt;
    if (bytes <= std::uint64_t{space->free_clusters} * space->cluster_bytes) return std::nullopt;
    set_dos_error(dos_error::kDiskFull);
    return describe_errno(errno);
}

std::ptrdiff_t DosSysCalls::write_at(int handle, std::uint64_t offset, const void* buf,
                                     std::size_t count) {
    if (offset + count > 0xFFFFFFFFu) {
        errno = EFBIG;
        return -1;
    }
    // Some drivers report a write on a full disk as done and put the bytes
    // over another file (DOSBox's FAT images), so the room is asked first.
    if (!has_room(handle, static_cast<std::uint32_t>(offset + count)) ||
        !seek(handle, static_cast<std::uint32_t>(offset), 0)) {
        return -1;
    }
    Registers regs;
    if (!transfer(0x4000, handle, buf, count, regs)) return -1;
    // DOS reports a full disk by writing less, down to nothing.
    if (regs.ax < regs.cx) {
        fail_with(dos_error::kDiskFull);
        return -1;
    }
    return regs.ax;
}

int DosSysCalls::truncate(int handle, std::uint64_t length) {
    // A write of no bytes cuts the file where the handle stands.
    if (length > 0xFFFFFFFFu || !seek(handle, static_cast<std::uint32_t>(length), 0)) return -1;
    Registers regs;
    regs.ax = 0x4000;
    regs.bx = static_cast<std::uint16_t>(handle);
    regs.cx = 0;
    return dos(regs) ? 0 : -1;
}

int DosSysCalls::sync(int handle) {
    Registers regs;
    if (handle == kFolderHandle) {
        regs.ax = 0x0D00;  // disk reset: every buffer of DOS goes to disk
        return dos(regs) ? 0 : -1;
    }
    regs.ax = 0x6800;  // commit, DOS 3.3 and later
    regs.bx = static_cast<std::uint16_t>(handle);
    if (dos(regs)) return 0;
    if (errno != ENOSYS) return -1;
    // An older DOS: closing a duplicate of the handle writes it out.
    Registers duplicate;
    duplicate.ax = 0x4500;
    duplicate.bx = static_cast<std::uint16_t>(handle);
    if (!dos(duplicate)) return -1;
    return close(duplicate.ax);
}

int DosSysCalls::close(int handle) {
    if (handle == kFolderHandle) return 0;
    Registers regs;
    regs.ax = 0x3E00;
    regs.bx = static_cast<std::uint16_t>(handle);
    return dos(regs) ? 0 : -1;
}

int DosSysCalls::status(int handle, FileStatus& st) {
    st = FileStatus{};
    if (handle == kFolderHandle) {
        st.kind = FileKind::kDirectory;
        return 0;
    }
    Registers info;
    info.ax = 0x4400;
    info.bx = static_cast<std::uint16_t>(handle);
    if (!dos(info)) return -1;
    if ((info.dx & kIsDevice) != 0) return 0;  // kOther
    std::uint32_t here = 0, end = 0;
    if (!seek(handle, 0, 1, &here) || !seek(handle, 0, 2, &end) || !seek(handle, here, 0)) {
        return -1;
    }
    Registers stamp;
    stamp.ax = 0x5700;
    stamp.bx = static_cast<std::uint16_t>(handle);
    if (!dos(stamp)) return -1;
    st.kind = FileKind::kRegular;
    st.permissions = kWritable;
    st.size = end;
    st.modified = dos_seconds(stamp.dx, stamp.cx);
    return 0;
}

int DosSysCalls::link_status(int at, const std::string& name, FileStatus& st) {
    st = FileStatus{};
    if (name == ".") {
        st.kind = FileKind::kDirectory;
        st.permissions = kWritable | 0111;
        return 0;
    }
    if (is_device_name(name)) return 0;  // kOther
    Registers attributes;
    attributes.ax = 0x4300;
    attributes.ds_dx = name.c_str();
    if (!dos(attributes)) return -1;
    if ((attributes.cx & kDirectoryBit) != 0) {
        st.kind = FileKind::kDirectory;
        st.permissions = kWritable | 0111;
        return 0;
    }
    // Size and time from the file itself; a driver's device stays kOther.
    const int handle = open(at, name, OpenPurpose::kRead, 0);
    if (handle < 0) {
        if (errno != ENODEV) return -1;
        return 0;
    }
    const int result = status(handle, st);
    close(handle);
    if (result != 0) return -1;
    st.permissions = (attributes.cx & kReadOnly) != 0 ? kReadOnlyBits : kWritable;
    st.dos_attributes = attributes.cx & kKeptAttributes;
    return 0;
}

int DosSysCalls::set_permissions(int, std::uint32_t) {
    errno = ENOSYS;  // DOS keeps no permission bits
    return -1;
}

int DosSysCalls::rename(int, const std::string& from, const std::string& to) {
    if (is_device_name(from) || is_device_name(to)) {
        errno = ENODEV;
        return -1;
    }
    Registers regs;
    regs.ax = 0x5600;  // fails where `to` exists: DOS renames over nothing
    regs.ds_dx = from.c_str();
    regs.es_di = to.c_str();
    return dos(regs) ? 0 : -1;
}

int DosSysCalls::remove(int, const std::string& name) {
    if (is_device_name(name)) {
        errno = ENODEV;
        return -1;
    }
    Registers regs;
    regs.ax = 0x4100;
    regs.ds_dx = name.c_str();
    return dos(regs) ? 0 : -1;
}

std::optional<std::string> DosSysCalls::read_link(int, const std::string&) {
    errno = EINVAL;  // DOS has no links
    return std::nullopt;
}

// The most names one listing gives.
constexpr std::size_t kMostListed = 32;

std::optional<std::vector<std::string>> DosSysCalls::list_directory(int) {
    FindData found{};
    Registers dta;
    dta.ax = 0x1A00;  // the disk transfer area the search fills
    dta.ds_dx = &found;
    machine_.interrupt(vector::kDos, dta);
    const std::string pattern = temp_name_pattern();
    std::vector<std::string> names;
    Registers regs;
    regs.ax = 0x4E00;
    regs.cx = kHidden | kSystem | kDirectoryBit;
    regs.ds_dx = pattern.c_str();
    for (bool more = dos(regs); more;) {
        found.name[sizeof found.name - 1] = '\0';
        const std::string name(found.name);
        if (name != "." && name != "..") names.push_back(name);
        // The heap holds a few dozen names beside the screens; leftovers
        // past these wait for a later save.
        if (names.size() == kMostListed) return names;
        Registers next;
        next.ax = 0x4F00;
        more = dos(next);
    }
    if (errno != ENOENT) return std::nullopt;
    return names;
}

std::string DosSysCalls::failure_words(int error) {
    return describe_errno(error);
}

std::uint32_t DosSysCalls::random_number() {
    if (random_state_ == 0) random_state_ = machine_.ticks() | 1;
    random_state_ ^= random_state_ << 13;
    random_state_ ^= random_state_ >> 17;
    random_state_ ^= random_state_ << 5;
    return random_state_;
}

}  // namespace configqx::dos
