#include "windows/windows_sys_calls.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "windows/device_names.h"
#include "windows/windows_errors.h"
#include "windows/windows_paths.h"

namespace configqx {
namespace {

constexpr std::uint32_t kWritable = 0666;
constexpr std::uint32_t kReadOnly = 0444;
constexpr std::uint32_t kFolder = 0777;
// Seconds between 1601, where file times count from, and 1970.
constexpr std::int64_t kEpochDifference = 11644473600;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The system error of the last call that failed, for its words; 0 when
// the failure was named here, by an errno value alone.
thread_local DWORD last_failure = 0;
// The device a name given to the last call that failed stands for, if it
// failed for that.
thread_local std::string refused_device;

// -1 with errno set from the system's last error.
int failed() {
    last_failure = GetLastError();
    refused_device.clear();
    errno = errno_of(last_failure);
    return -1;
}

// -1 with errno set to `error`, a failure found here and not by the system.
int failed_with(int error) {
    last_failure = 0;
    refused_device.clear();
    errno = error;
    return -1;
}

std::int64_t unix_seconds(const FILETIME& time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(ticks.QuadPart / 10000000) - kEpochDifference;
}

// The status of an open handle. The read-only attribute is a file without
// write bits, as on a DOS disk.
// The type is asked of `type_of`, a handle of the same file: Wine reads
// the start of a file to tell its type, and on a FUSE FAT volume a write
// after a read on one handle lands in the wrong place.
int describe(HANDLE handle, bool link_itself, FileStatus& st, HANDLE type_of) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        // A device (CON, NUL and the like) has a name but is no file.
        if (GetFileType(type_of) == FILE_TYPE_DISK) return failed();
        st = FileStatus{};
        st.kind = FileKind::kOther;
        return 0;
    }
    st = FileStatus{};
    if (GetFileType(type_of) != FILE_TYPE_DISK) {
        st.kind = FileKind::kOther;
    } else if (link_itself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        st.kind = FileKind::kLink;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        st.kind = FileKind::kDirectory;
    } else {
        st.kind = FileKind::kRegular;
    }
    if (st.kind == FileKind::kDirectory) {
        st.permissions = kFolder;
    } else {
        st.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? kReadOnly : kWritable;
    }
    st.links = info.nNumberOfLinks;
    st.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    st.modified = unix_seconds(info.ftLastWriteTime);
    st.volume = info.dwVolumeSerialNumber;
    st.file_number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
}

// Opens a name only to look at it: no access asked, so no other program's
// sharing stands in the way.
HANDLE open_to_look(const std::string& path, bool link_itself) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (link_itself) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return CreateFileW(system_path(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

int status_of_path(const std::string& path, bool link_itself, FileStatus& st) {
    HANDLE handle = open_to_look(path, link_itself);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    int rc = describe(handle, link_itself, st, handle);
    CloseHandle(handle);
    return rc;
}

}  // namespace

WindowsSysCalls::~WindowsSysCalls() {
    for (Open& entry : open_) {
        if (entry.handle != nullptr) release(entry);
    }
}

bool WindowsSysCalls::release(Open& entry) {
    HANDLE raw = entry.handle;
    entry.handle = nullptr;
    // A mutex is its thread's until released, whatever becomes of the handle.
    bool ok = !entry.held_mutex || ReleaseMutex(raw);
    return CloseHandle(raw) && ok;
}

int WindowsSysCalls::keep(Open entry) {
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (open_[i].handle == nullptr) {
            open_[i] = std::move(entry);
            return static_cast<int>(i);
        }
    }
    open_.push_back(std::move(entry));
    return static_cast<int>(open_.size() - 1);
}

WindowsSysCalls::Open* WindowsSysCalls::find(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size() ||
        open_[static_cast<std::size_t>(handle)].handle == nullptr) {
        failed_with(EBADF);
        return nullptr;
    }
    return &open_[static_cast<std::size_t>(handle)];
}

std::string WindowsSysCalls::path_in(int at, const std::string& name) {
    // Known before any call: opened, such a name is the device itself (a
    // serial port, a printer), never a file.
    if (auto device = device_of_name(name)) {
        failed_with(ENODEV);
        refused_device = std::move(*device);
        return {};
    }
    if (at == kCurrentFolder) return name;
    Open* entry = find(at);
    if (entry == nullptr) return {};
    if (!entry->folder_handle) {
        failed_with(ENOTDIR);
        return {};
    }
    const std::string& folder = entry->folder;
    return folder.ends_with('/') || folder.ends_with('\\') ? folder + name : folder + "/" + name;
}

int WindowsSysCalls::open(int at, const std::string& name, OpenPurpose purpose, std::uint32_t) {
    const std::string path = path_in(at, name);
    if (path.empty()) return -1;
    DWORD access = GENERIC_READ;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    const bool folder = purpose == OpenPurpose::kFolder || purpose == OpenPurpose::kFolderToSync;
    switch (purpose) {
        case OpenPurpose::kRead: break;
        case OpenPurpose::kCreateNew:
            // A new name never leads through a link: CREATE_NEW fails on any
            // existing entry.
            access = GENERIC_READ | GENERIC_WRITE;
            share = 0;
            disposition = CREATE_NEW;
            break;
        case OpenPurpose::kWriteInPlace:
            access = GENERIC_READ | GENERIC_WRITE;
            share = FILE_SHARE_READ;
            break;
        case OpenPurpose::kFolder:
        case OpenPurpose::kFolderToSync:
            share = kShareAll;
            flags = FILE_FLAG_BACKUP_SEMANTICS;
            break;
    }
    const std::wstring system_name = system_path(path);
    HANDLE handle =
        CreateFileW(system_name.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The system refuses to open a folder as a file as it refuses a
        // file it may not read; say which it is.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(system_name.c_str());
        if (!folder && error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return failed_with(EISDIR);
        }
        SetLastError(error);
        return failed();
    }
    if (folder) {
        FileStatus st;
        if (describe(handle, false, st, handle) != 0 || st.kind != FileKind::kDirectory) {
            CloseHandle(handle);
            return failed_with(ENOTDIR);
        }
    }
    Open entry{handle, folder, folder ? path : std::string()};
    if (purpose == OpenPurpose::kWriteInPlace) entry.written_in_place = path;
    return keep(std::move(entry));
}

std::ptrdiff_t WindowsSysCalls::read(int handle, void* buf, std::size_t count) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    DWORD got = 0;
    if (!ReadFile(entry->handle, buf, static_cast<DWORD>(count), &got, nullptr)) return failed();
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t WindowsSysCalls::write_at(int handle, std::uint64_t offset, const void* buf,
                                         std::size_t count) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(entry->handle, buf, static_cast<DWORD>(count), &written, &at)) {
        const bool refused = GetLastError() == ERROR_ACCESS_DENIED;
        failed();
        if (refused) errno = EPERM;
        return -1;
    }
    return static_cast<std::ptrdiff_t>(written);
}

int WindowsSysCalls::truncate(int handle, std::uint64_t length) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFileInformationByHandle(entry->handle, FileEndOfFileInfo, &end, sizeof end)) {
        return failed();
    }
    return 0;
}

int WindowsSysCalls::sync(int handle) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    // A folder cannot be flushed; the replace that changed it was written
    // through (MOVEFILE_WRITE_THROUGH).
    if (entry->folder_handle) return failed_with(EINVAL);
    return FlushFileBuffers(entry->handle) ? 0 : failed();
}

int WindowsSysCalls::close(int handle) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    return release(*entry) ? 0 : failed();
}

int WindowsSysCalls::status(int handle, FileStatus& st) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    if (entry->written_in_place.empty()) return describe(entry->handle, false, st, entry->handle);
    HANDLE look = open_to_look(entry->written_in_place, false);
    if (look == INVALID_HANDLE_VALUE) return failed();
    const int rc = describe(entry->handle, false, st, look);
    CloseHandle(look);
    return rc;
}

int WindowsSysCalls::link_status(int at, const std::string& name, FileStatus& st) {
    const std::string path = path_in(at, name);
    return path.empty() ? -1 : status_of_path(path, true, st);
}

int WindowsSysCalls::path_status(int at, const std::string& name, FileStatus& st) {
    const std::string path = path_in(at, name);
    return path.empty() ? -1 : status_of_path(path, false, st);
}

int WindowsSysCalls::set_permissions(int handle, std::uint32_t permissions) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(entry->handle, FileBasicInfo, &basic, sizeof basic)) {
        return failed();
    }
    if (permissions & 0222) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    } else {
        basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry->handle, FileBasicInfo, &basic, sizeof basic)) {
        return failed();
    }
    return 0;
}

int WindowsSysCalls::set_owner(int handle, std::uint64_t owner, std::uint64_t group) {
    if (find(handle) == nullptr) return -1;
    // Every file has owner and group 0 here, so there is nothing to change.
    if (owner == 0 && group == 0) return 0;
    return failed_with(EPERM);
}

int WindowsSysCalls::may_write(int at, const std::string& name) {
    const std::string path = path_in(at, name);
    if (path.empty()) return -1;
    // The read-only attribute is checked here, since a replace would clear
    // it without asking.
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed();
    if (attributes & FILE_ATTRIBUTE_READONLY) return failed_with(EACCES);
    // Write and replace it as the save will, so that a file another program
    // holds open fails now and leaves no temporary file behind.
    HANDLE handle = CreateFileW(system_path(path).c_str(), GENERIC_WRITE | DELETE, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    CloseHandle(handle);
    return 0;
}

int WindowsSysCalls::rename(int at, const std::string& from, const std::string& to) {
    const std::string source = path_in(at, from);
    if (source.empty()) return -1;
    // The name as the save code gives it, spelt as the folder lists it, so
    // that the file replaced is the file read, whatever the system's lookup.
    const std::string target = path_in(at, to);
    if (target.empty()) return -1;
    if (!MoveFileExW(system_path(source).c_str(), system_path(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed();
    }
    return 0;
}

int WindowsSysCalls::remove(int at, const std::string& name) {
    const std::string path = path_in(at, name);
    if (path.empty()) return -1;
    return DeleteFileW(system_path(path).c_str()) ? 0 : failed();
}

std::optional<std::string> WindowsSysCalls::read_link(int at, const std::string& name) {
    const std::string path = path_in(at, name);
    if (path.empty()) return std::nullopt;
    HANDLE handle = open_to_look(path, false);
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
        return std::nullopt;
    }
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.assign(length + 1, L'\0');
        length =
            GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    const bool ok = length > 0 && length < buffer.size();
    if (!ok) failed();
    CloseHandle(handle);
    if (!ok) return std::nullopt;
    buffer.resize(length);
    // "\\?\C:\dir\name" and "\\?\UNC\server\share\name" as plain paths, with
    // the forward slashes the save code splits at.
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        buffer = L"\\\\" + buffer.substr(8);
    } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
        buffer = buffer.substr(4);
    }
    std::string out = utf8_of(buffer);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::optional<std::vector<std::string>> WindowsSysCalls::list_directory(int folder) {
    const std::string pattern = path_in(folder, "*");
    if (pattern.empty()) return std::nullopt;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(system_path(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        failed();
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        std::string name = utf8_of(found.cFileName);
        if (name != "." && name != "..") names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        SetLastError(error);
        failed();
        return std::nullopt;
    }
    return names;
}

std::uint64_t WindowsSysCalls::user() {
    return 0;
}

std::uint32_t WindowsSysCalls::random_number() {
    std::random_device device;
    return device();
}

int WindowsSysCalls::lock(int folder, const std::string& name, int wait_ms) {
    const std::string path = path_in(folder, name);
    if (path.empty()) return -1;
    const std::wstring relative = system_path(path);
    std::wstring full(GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return kNoLock;
    full.resize(length);
    // Names are compared without regard to case; a mutex name is not.
    CharUpperBuffW(full.data(), length);
    // FNV-1a over the path: a mutex name has at most MAX_PATH characters.
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t unit : full) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    }
    std::wstring mutex_name = L"Local\\configqx-save-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        mutex_name += L"0123456789abcdef"[(hash >> shift) & 0xF];
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
    if (mutex == nullptr) return kNoLock;
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait_ms));
    // An abandoned mutex is a saver that died; its save left the file whole.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        Open entry{mutex, false, std::string()};
        entry.held_mutex = true;
        return keep(std::move(entry));
    }
    CloseHandle(mutex);
    if (waited == WAIT_TIMEOUT) return failed_with(EWOULDBLOCK);
    return kNoLock;
}

std::string WindowsSysCalls::failure_words(int error) {
    if (error == ENODEV && !refused_device.empty()) {
        return refused_device + " is a device, not a file";
    }
    // The system's error when it gave this errno value, else the one that
    // stands for the failure the save code found itself.
    const DWORD system = last_failure != 0 && errno_of(last_failure) == error
                             ? last_failure
                             : windows_error_of(error);
    return system != 0 ? windows_words(system) : std::strerror(error);
}

}  // namespace configqx
