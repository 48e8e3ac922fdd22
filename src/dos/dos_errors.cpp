/*
 * Turns DOS error codes into errno values and keeps the latest code beside its errno, so that a
 * later request for words can use DOS's finer text. set_dos_error records the pair; describe_errno
 * compares the errno it is given with the recorded one and looks the code up in the table. Each
 * new DOS error replaces the pair, so a caller wanting the words of one failure asks before the
 * next.
 */
#include "dos/dos_errors.h"

#include <cerrno>

namespace configqx::dos {
namespace {

struct Words {
    std::uint16_t code;
    const char* text;
};

constexpr Words kWords[] = {
    {0x01, "Invalid function"},
    {0x02, "File not found"},
    {0x03, "Path not found"},
    {0x04, "Too many open files"},
    {0x05, "Access denied"},
    {0x06, "Invalid handle"},
    {0x08, "Insufficient memory"},
    {0x0F, "Invalid drive"},
    {0x12, "No more files"},
    {0x13, "Write protect error"},
    {0x14, "Invalid unit"},
    {0x15, "Not ready"},
    {0x16, "Invalid device request"},
    {0x17, "Data error"},
    {0x18, "Invalid device request parameters"},
    {0x19, "Seek error"},
    {0x1A, "Invalid media type"},
    {0x1B, "Sector not found"},
    {0x1C, "Printer out of paper"},
    {0x1D, "Write fault"},
    {0x1E, "Read fault"},
    {0x1F, "General failure"},
    {0x20, "Sharing violation"},
    {0x21, "Lock violation"},
    {0x22, "Invalid disk change"},
    {0x27, "Insufficient disk space"},
    {0x50, "File exists"},
    {0x52, "Cannot make directory entry"},
    {0x53, "Fail on INT 24"},
};

std::uint16_t last_code = 0;
int last_errno = 0;

int errno_for(std::uint16_t code) {
    switch (code) {
        case dos_error::kFileNotFound:
        case dos_error::kPathNotFound:
        // list_directory relies on this: a search that runs out ends in ENOENT, its normal end.
        case dos_error::kNoMoreFiles: return ENOENT;
        case dos_error::kFileExists: return EEXIST;
        case dos_error::kAccessDenied: return EACCES;
        // DosSysCalls::sync tests for ENOSYS to fall back to closing a duplicate handle.
        case dos_error::kInvalidFunction: return ENOSYS;
        case dos_error::kDiskFull: return ENOSPC;
        default: return EIO;
    }
}

}  // namespace

void set_dos_error(std::uint16_t code) {
    last_code = code;
    last_errno = errno_for(code);
    errno = last_errno;
}

const char* dos_error_words(std::uint16_t code) {
    for (const auto& words : kWords) {
        if (words.code == code) return words.text;
    }
    return "Unknown error";
}

const char* describe_errno(int error) {
    // Code 15h sets EIO and reads "Not ready" here, not "Input/output error"; EFBIG, which
    // errno_for never gives, falls through to the switch.
    if (error == last_errno && last_code != 0) return dos_error_words(last_code);
    switch (error) {
        case ENODEV: return "Device, not a file";
        case EISDIR: return "Is a directory";
        case EINVAL: return "Invalid argument";
        case EIO: return "Input/output error";
        case EFBIG: return "File too large";
        default: return "Unknown error";
    }
}

}  // namespace configqx::dos
