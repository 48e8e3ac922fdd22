#include "windows/windows_sys_calls.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <random>

namespace configqx {
namespace {

constexpr std::uint32_t kWritable = 0666;
constexpr std::uint32_t kReadOnly = 0444;
constexpr std::uint32_t kFolder = 0777;
// Seconds between 1601, where file times count from, and 1970.
constexpr std::int64_t kEpochDifference = 11644473600;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_ACCESS_DENIED: return EACCES;
        // Another program holds the file: a failure now, never a wait.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

// -1 with errno set from the system's last error.
int failed() {
    errno = errno_of(GetLastError());
    return -1;
}

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string narrow(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

std::int64_t unix_seconds(const FILETIME& time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(ticks.QuadPart / 10000000) - kEpochDifference;
}

// The status of an open handle. The read-only attribute is a file without
// write bits, as on a DOS disk.
int describe(HANDLE handle, bool link_itself, FileStatus& st) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        // A device (CON, NUL and the like) has a name but is no file.
        if (GetFileType(handle) == FILE_TYPE_DISK) return failed();
        st = FileStatus{};
        st.kind = FileKind::kOther;
        return 0;
    }
    st = FileStatus{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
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
    return CreateFileW(wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

int status_of_path(const std::string& path, bool link_itself, FileStatus& st) {
    HANDLE handle = open_to_look(path, link_itself);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    int rc = describe(handle, link_itself, st);
    CloseHandle(handle);
    return rc;
}

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// `path` with its last part spelt as the folder holds it, when it exists:
// the system finds a name in any case, and a replace keeps that spelling.
std::string as_the_folder_spells_it(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return path;
    FindClose(search);
    return folder_of(path) + narrow(found.cFileName);
}

}  // namespace

WindowsSysCalls::~WindowsSysCalls() {
    for (const Open& entry : open_) {
        if (entry.handle != nullptr) CloseHandle(entry.handle);
    }
}

WindowsSysCalls::Open* WindowsSysCalls::find(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= open_.size() ||
        open_[static_cast<std::size_t>(handle)].handle == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    return &open_[static_cast<std::size_t>(handle)];
}

std::string WindowsSysCalls::path_in(int at, const std::string& name) {
    if (at == kCurrentFolder) return name;
    Open* entry = find(at);
    if (entry == nullptr) return {};
    if (!entry->folder_handle) {
        errno = ENOTDIR;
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
    HANDLE handle =
        CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    if (folder) {
        FileStatus st;
        if (describe(handle, false, st) != 0 || st.kind != FileKind::kDirectory) {
            CloseHandle(handle);
            errno = ENOTDIR;
            return -1;
        }
    }
    Open entry{handle, folder, folder ? path : std::string()};
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (open_[i].handle == nullptr) {
            open_[i] = std::move(entry);
            return static_cast<int>(i);
        }
    }
    open_.push_back(std::move(entry));
    return static_cast<int>(open_.size() - 1);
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
    if (!WriteFile(entry->handle, buf, static_cast<DWORD>(count), &written, &at)) return failed();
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
    if (entry->folder_handle) {
        errno = EINVAL;
        return -1;
    }
    return FlushFileBuffers(entry->handle) ? 0 : failed();
}

int WindowsSysCalls::close(int handle) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    HANDLE raw = entry->handle;
    entry->handle = nullptr;
    return CloseHandle(raw) ? 0 : failed();
}

int WindowsSysCalls::status(int handle, FileStatus& st) {
    Open* entry = find(handle);
    if (entry == nullptr) return -1;
    return describe(entry->handle, false, st);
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
    errno = EPERM;
    return -1;
}

int WindowsSysCalls::may_write(int at, const std::string& name) {
    const std::string path = path_in(at, name);
    if (path.empty()) return -1;
    // The read-only attribute is checked here, since a replace would clear
    // it without asking.
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed();
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return -1;
    }
    // Write and replace it as the save will, so that a file another program
    // holds open fails now and leaves no temporary file behind.
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    CloseHandle(handle);
    return 0;
}

int WindowsSysCalls::rename(int at, const std::string& from, const std::string& to) {
    const std::string source = path_in(at, from);
    if (source.empty()) return -1;
    const std::string target = as_the_folder_spells_it(path_in(at, to));
    if (!MoveFileExW(wide(source).c_str(), wide(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed();
    }
    return 0;
}

int WindowsSysCalls::remove(int at, const std::string& name) {
    const std::string path = path_in(at, name);
    if (path.empty()) return -1;
    return DeleteFileW(wide(path).c_str()) ? 0 : failed();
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
    std::string out = narrow(buffer.c_str());
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::optional<std::vector<std::string>> WindowsSysCalls::list_directory(int folder) {
    const std::string pattern = path_in(folder, "*");
    if (pattern.empty()) return std::nullopt;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        failed();
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        errno = errno_of(error);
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

}  // namespace configqx
