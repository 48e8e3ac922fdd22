#include "windows/control_events.h"

#include <atomic>
#include <csignal>

namespace configqx {
namespace {

// The system ends a closing program 5 seconds after the event; the console
// is given back well before that.
constexpr DWORD kCloseWaitMs = 4000;

// What the handler's thread and the key wait share.
std::atomic<int> control_signal{0};
HANDLE control_wake = nullptr;
HANDLE console_given_back = nullptr;

}  // namespace

BOOL WINAPI ControlEvents::on_event(DWORD type) {
    int sig = 0;
    switch (type) {
        case CTRL_C_EVENT: sig = SIGINT; break;
        case CTRL_BREAK_EVENT: sig = SIGBREAK; break;
        case CTRL_CLOSE_EVENT: sig = kHangUp; break;
        default: return FALSE;  // log-off and shut-down: the default action
    }
    int none = 0;
    control_signal.compare_exchange_strong(none, sig);
    SetEvent(control_wake);
    // After a close the system ends the process once this returns: wait
    // until the key wait has ended the program and given the console back.
    if (type == CTRL_CLOSE_EVENT) WaitForSingleObject(console_given_back, kCloseWaitMs);
    return TRUE;
}

ControlEvents::ControlEvents() {
    control_signal = 0;
    control_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    console_given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_event, TRUE);
}

ControlEvents::~ControlEvents() {
    SetConsoleCtrlHandler(on_event, FALSE);
    console_restored();
    CloseHandle(control_wake);
    CloseHandle(console_given_back);
    control_wake = console_given_back = nullptr;
}

HANDLE ControlEvents::wake_event() const {
    return control_wake;
}

std::optional<int> ControlEvents::take() const {
    int sig = control_signal.load();
    if (sig == 0) return std::nullopt;
    return sig;
}

void ControlEvents::console_restored() {
    if (console_given_back != nullptr) SetEvent(console_given_back);
}

}  // namespace configqx
