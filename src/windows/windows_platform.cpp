#include "console/console_size.h"
#include "platform.h"
#include "windows/windows_console.h"
#include "windows/windows_paths.h"
#include "windows/windows_sys_calls.h"

namespace configqx {
namespace {

// A Windows console window and the Windows file calls.
class WindowsPlatform : public Platform {
  public:
    WindowsPlatform() : console_(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE)) {}
    TextConsole& console() override { return console_; }
    SysCalls& files() override { return sys_; }
    void finish() override { console_.finish(); }

  private:
    WindowsConsole console_;
    WindowsSysCalls sys_;
};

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

}  // namespace configqx
