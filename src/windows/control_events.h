#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>

namespace configqx {

// Ctrl-C, Ctrl-Break and the closing window, caught by a console control
// handler. The handler runs on a thread of its own: it only records the
// event and wakes the key wait, which ends the program the normal way.
class ControlEvents {
  public:
    // A closing window ends the program as a hang-up does on a terminal.
    static constexpr int kHangUp = 1;

    ControlEvents();
    ~ControlEvents();
    ControlEvents(const ControlEvents&) = delete;
    ControlEvents& operator=(const ControlEvents&) = delete;

    // Signalled once a control event arrived.
    HANDLE wake_event() const;
    // The signal number the event stands for, once one arrived.
    std::optional<int> take() const;
    // Lets a closing window go once the console is given back.
    void console_restored();

    // The control handler, called by the system on a thread of its own.
    static BOOL WINAPI on_event(DWORD type);
};

}  // namespace configqx
