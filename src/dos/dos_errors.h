#pragma once

#include <cstdint>

namespace configqx::dos {

// DOS extended error codes (INT 21h AH=59h) that the program acts on.
namespace dos_error {
inline constexpr std::uint16_t kFileNotFound = 0x02, kPathNotFound = 0x03;
inline constexpr std::uint16_t kAccessDenied = 0x05, kInvalidFunction = 0x01;
inline constexpr std::uint16_t kNoMoreFiles = 0x12;
inline constexpr std::uint16_t kDiskFull = 0x27, kFileExists = 0x50;
inline constexpr std::uint16_t kCannotMakeEntry = 0x52;
// A critical error's code (INT 24h, DI) plus this is its extended error.
inline constexpr std::uint16_t kCriticalBase = 0x13;
}  // namespace dos_error

// Sets errno for a failed DOS call, to the <cerrno> name that the save
// logic tests for (ENOENT, EEXIST, EACCES, ENOSPC) or EIO, and keeps the DOS code,
// so that strerror gives DOS's own words for it.
void set_dos_error(std::uint16_t code);

// DOS's words for an extended error code, as its own messages name it.
const char* dos_error_words(std::uint16_t code);

// What strerror gives: the DOS words of the DOS error that set `error`
// last, else a short text for the other errno values the program sets.
const char* describe_errno(int error);

}  // namespace configqx::dos
