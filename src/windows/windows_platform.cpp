#include <string>

#include "console/text_console.h"
#include "exit_status.h"
#include "platform.h"
#include "windows/windows_console.h"
#include "windows/windows_errors.h"
#include "windows/windows_paths.h"
#include "windows/windows_sys_calls.h"

namespace configqx {
namespace {

// A Windows console window and the Windows file calls.
class WindowsPlatform : public Platform {
  public:
    WindowsPlatform() : console_(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE)) {}
    // A control event that came during a save ends the program here, once
    // the save is done, the console given back and the program's last words
    // written: with 128 and its signal number, as on Unix.
    ~WindowsPlatform() override {
        console_.finish();
        if (auto sig = console_.ending_signal()) {
            ExitProcess(static_cast<UINT>(kSignalStatusBase + *sig));
        }
    }
    WindowsPlatform(const WindowsPlatform&) = delete;
    WindowsPlatform& operator=(const WindowsPlatform&) = delete;
    TextConsole& console() override { return console_; }
    SysCalls& files() override { return sys_; }
    void finish() override { console_.finish(); }

  private:
    WindowsConsole console_;
    WindowsSysCalls sys_;
};

// `text` with the line ends of Windows: every line feed that has no
// carriage return before it gets one, so that a file or pipe the output
// goes to holds CR LF lines, as Windows tools write and read them.
std::string with_windows_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> console_problem() {
    if (auto folder = current_folder_problem()) return folder;
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
        !GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        return "configqx: standard input and output must be a console";
    }
    return size_problem(info.srWindow.Bottom - info.srWindow.Top + 1,
                        info.srWindow.Right - info.srWindow.Left + 1);
}

std::unique_ptr<Platform> open_platform() {
    return std::make_unique<WindowsPlatform>();
}

// The ZIP puts the licence beside the program.
std::string licence_place() {
    return "LICENSE.txt beside configqx.exe";
}

bool write_standard(StandardStream stream, std::string_view lf_text) {
    HANDLE handle =
        GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    const std::string converted = with_windows_line_ends(lf_text);
    std::string_view text = converted;
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

std::string last_write_failure() {
    return windows_words(GetLastError());
}

}  // namespace configqx
