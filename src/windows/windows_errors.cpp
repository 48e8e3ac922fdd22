#include "windows/windows_errors.h"

#include <cerrno>

#include "windows/windows_paths.h"

namespace configqx {
namespace {

// "An operation is not supported on a directory", which not every header
// names.
constexpr DWORD kErrorDirectoryNotSupported = 336;

// The system errors the file calls meet, each with its errno name, and the
// words for those a save meets most, which the system's own messages put
// in terms of processes and media; the first of an errno name stands for it.
struct KnownError {
    DWORD windows;
    int posix;
    const char* words;  // nullptr: the system's message
};
constexpr KnownError kKnownErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT, nullptr},
    {ERROR_PATH_NOT_FOUND, ENOENT, nullptr},
    {ERROR_INVALID_NAME, ENOENT, nullptr},
    {ERROR_BAD_NETPATH, ENOENT, nullptr},
    {ERROR_FILE_EXISTS, EEXIST, nullptr},
    {ERROR_ALREADY_EXISTS, EEXIST, nullptr},
    {ERROR_ACCESS_DENIED, EACCES, nullptr},
    // Another program holds the file: a failure now, never a wait.
    {ERROR_SHARING_VIOLATION, EBUSY, "The file is in use by another program"},
    {ERROR_LOCK_VIOLATION, EBUSY, "Part of the file is locked by another program"},
    {ERROR_DISK_FULL, ENOSPC, "The disk is full"},
    {ERROR_HANDLE_DISK_FULL, ENOSPC, "The disk is full"},
    {ERROR_WRITE_PROTECT, EROFS, "The volume is write-protected"},
    {ERROR_NOT_READY, EIO, "The drive is not ready"},
    {ERROR_DIRECTORY, ENOTDIR, nullptr},
    {ERROR_INVALID_HANDLE, EBADF, nullptr},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, nullptr},
    {ERROR_OUTOFMEMORY, ENOMEM, nullptr},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, nullptr},
    {ERROR_INVALID_PARAMETER, EINVAL, nullptr},
    // What only the save code finds.
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP, nullptr},
    {kErrorDirectoryNotSupported, EISDIR, "It is a folder"},
};

const KnownError* known(DWORD error) {
    for (const KnownError& entry : kKnownErrors) {
        if (entry.windows == error) return &entry;
    }
    return nullptr;
}

// The system's message, on one line and without its full stop.
std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    LocalFree(text);
    for (wchar_t& c : message) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    while (!message.empty() && (message.back() == L' ' || message.back() == L'.')) {
        message.pop_back();
    }
    return message.empty() ? "Windows error " + std::to_string(error) : utf8_of(message);
}

}  // namespace

int errno_of(DWORD error) {
    const KnownError* entry = known(error);
    return entry != nullptr ? entry->posix : EIO;
}

DWORD windows_error_of(int posix_error) {
    for (const KnownError& entry : kKnownErrors) {
        if (entry.posix == posix_error) return entry.windows;
    }
    return 0;
}

std::string windows_words(DWORD error) {
    const KnownError* entry = known(error);
    return entry != nullptr && entry->words != nullptr ? entry->words : system_message(error);
}

}  // namespace configqx
