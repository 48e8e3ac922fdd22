/*
 * Converts names between UTF-8 and UTF-16, fits long names for the system's file calls, and tells
 * whether the current folder is one to work in. The long-name and folder checks both get their
 * text through one helper that grows a buffer until the answer fits. Nothing is kept between
 * calls, but both checks depend on the process's current folder at that moment.
 */
#include "windows/windows_paths.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace configqx {
namespace {

// What a call that fills a buffer of characters gives, at any length: the
// call gets the buffer's size and gives the length written, or the size
// needed when the buffer is too small, or 0 on failure.
template <typename Call>
std::optional<std::wstring> filled(Call call) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::nullopt;
        // A length that fits leaves out the terminator, while a size needed counts it: with 260
        // places, a path of 259 gives 259 and is done, one of 260 gives 261 and goes round again.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length + 1, L'\0');
    }
}

// The same folder, whatever the case and a last backslash.
bool same_folder(std::wstring a, std::wstring b) {
    for (std::wstring* name : {&a, &b}) {
        // Above 3 characters only, so that "C:\" stays a root.
        if (name->size() > 3 && name->back() == L'\\') name->pop_back();
    }
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring utf16_of(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The explicit size keeps a terminator out of the count; with no flags set, malformed bytes
    // become U+FFFD instead of failing the call.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

std::string utf8_of(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring system_path(const std::string& path) {
    const std::wstring name = utf16_of(path);
    if (name.empty() || name.starts_with(L"\\\\?\\")) return name;
    auto full = filled([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(name.c_str(), size, buffer, nullptr);
    });
    // On failure the name goes on unchanged, for the file call itself to report.
    if (!full || full->size() < MAX_PATH) return name;
    // "\\server\share\..." becomes "\\?\UNC\server\share\...".
    if (full->starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full->substr(2);
    // The prefix turns off the parsing of "/", "." and "..", so it must go on the resolved name,
    // not on `name`.
    return L"\\\\?\\" + *full;
}

std::optional<std::string> current_folder_problem() {
    auto current =
        filled([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
    if (!current) return "configqx: cannot tell which folder this is";
    auto windows =
        filled([](wchar_t* buffer, DWORD size) { return GetWindowsDirectoryW(buffer, size); });
    // An unknown Windows folder is no reason to refuse.
    if (!windows || !same_folder(*current, *windows)) return std::nullopt;
    return "configqx: will not work in the Windows folder " + utf8_of(*current) +
           ", where a program is started when the folder it was started in cannot be opened "
           "(one with a path too long, for instance): run configqx in the folder that holds "
           "QX-TERR.EXE";
}

}  // namespace configqx
