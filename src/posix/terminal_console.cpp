#include "posix/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix/ansi.h"

namespace configqx {
namespace {

// Auto-wrap off, so that the bottom-right cell never scrolls; cursor
// hidden until the program shows where typing goes; pastes marked.
const std::string kEnterModes =
    std::string(ansi::kAutoWrapOff).append(ansi::kHideCursor).append(ansi::kBracketedPasteOn);
// What the program changed, back as the terminal had it; the last paint
// sets the colours back itself.
const std::string kRestoreModes =
    std::string(ansi::kAutoWrapOn).append(ansi::kShowCursor).append(ansi::kBracketedPasteOff);
const std::string kLeaveModes = std::string(ansi::kResetColours).append(kRestoreModes);
// The same after the output the terminal did not take was dropped, cut off
// anywhere, perhaps inside a sequence.
const std::string kLeaveModesAfterCut = std::string(ansi::kCancel).append(kLeaveModes);
std::int64_t now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

KeyDecoder::Options decoder_options(const TerminalConsole::Options& o, unsigned char erase) {
    KeyDecoder::Options d;
    d.utf8 = o.utf8;
    d.erase_char = erase != 0 ? erase : KeyDecoder::kDel;
    d.escape_wait_ms = o.escape_wait_ms;
    return d;
}

}  // namespace

TerminalConsole::TerminalConsole(Options options)
    : options_(options),
      raw_(options.in_fd),
      output_(options.out_fd),
      glyphs_(options.utf8),
      renderer_(glyphs_, terminal_size(options.out_fd).rows, options.erases_in_colour),
      decoder_(decoder_options(options, raw_.erase_char())) {
    // The crash handler learns the settings before they change, so that no
    // moment is left in which a crash would leave the terminal raw.
    if (raw_.ok()) {
        SignalWatch::remember_terminal(options_.in_fd, output_.fd(), raw_.original(), kLeaveModes,
                                       output_.shared_flags());
        if (raw_.enter()) return;
        SignalWatch::forget_terminal();
    }
    throw ConsoleError(std::string("configqx: cannot read single keys from this terminal: ") +
                       std::strerror(raw_.error()));
}

TerminalConsole::~TerminalConsole() {
    try {
        finish();
    } catch (...) {
        // Never throw from a destructor; the raw mode restores itself.
    }
    SignalWatch::forget_terminal();
}

void TerminalConsole::start_up(int) {
    // The set-up request clears the screen; the first paint sends it.
    pending_setup_ = kEnterModes;
    model_.clear_screen();
    renderer_.invalidate();
}

void TerminalConsole::reloading(bool on) {
    reloading_ = on;
    signals_.interrupt_calls(on);
    end_if_signalled();
}

void TerminalConsole::end_if_signalled() {
    if (!reloading_) return;
    signals_.collect();
    if (auto sig = signals_.ending()) {
        reloading_ = false;
        signals_.interrupt_calls(false);
        end(*sig);
    }
}

void TerminalConsole::play_tone(int, double) {
    ++bells_;
}

std::optional<std::string> TerminalConsole::read_key(Cursor cursor, int timeout_ms) {
    const bool for_ever = timeout_ms == kWaitForEver;
    const std::int64_t give_up = now_ms() + timeout_ms;
    for (;;) {
        if (auto key = decoder_.next_key()) return key;
        paint(cursor);
        const std::int64_t now = now_ms();
        int timeout = for_ever ? -1 : static_cast<int>(std::max<std::int64_t>(0, give_up - now));
        if (auto deadline = decoder_.deadline()) {
            int until = static_cast<int>(std::max<std::int64_t>(0, *deadline - now));
            timeout = timeout < 0 ? until : std::min(timeout, until);
        }
        wait_for_input(timeout);
        decoder_.tick(now_ms());
        if (decoder_.has_key()) continue;
        if (!for_ever && !decoder_.deadline() && now_ms() >= give_up) return std::nullopt;
    }
}

std::string TerminalConsole::take_output(const std::string& painted) {
    std::string out = std::move(pending_setup_);
    pending_setup_.clear();
    out += painted;
    out.append(static_cast<std::size_t>(bells_), '\a');
    bells_ = 0;
    return out;
}

void TerminalConsole::paint(Cursor cursor) {
    send(take_output(renderer_.paint(model_, cursor == Cursor::kShown)));
}

// While the terminal takes no output the program still ends on a signal.
// Other signals wait for the next key wait.
void TerminalConsole::send(const std::string& bytes) {
    std::string_view rest = bytes;
    for (;;) {
        switch (output_.write(rest, signals_.wake_fd())) {
            case TerminalOutput::Result::kWritten: return;
            case TerminalOutput::Result::kGone: end(SIGHUP);
            case TerminalOutput::Result::kWoken: break;
        }
        signals_.collect();
        if (auto sig = signals_.ending()) end(*sig);
    }
}

void TerminalConsole::end(int sig) {
    ending_signal_ = sig;
    throw Interrupted{sig};
}

void TerminalConsole::wait_for_input(int timeout_ms) {
    if (signals_.any_pending()) {
        handle_signals();  // came while the terminal took no output
        return;
    }
    pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) return;  // interrupted: the signal is in the pipe
    if (fds[1].revents & POLLIN) {
        // After a signal the terminal may have changed hands (a stop and a
        // continue): look at it afresh on the next wait.
        signals_.collect();
        handle_signals();
        return;
    }
    const bool hung_up = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
    if (fds[0].revents & POLLIN) {
        char buffer[256];
        ssize_t n = ::read(options_.in_fd, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed({buffer, static_cast<std::size_t>(n)}, now_ms());
            return;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) end(SIGHUP);
    }
    if (hung_up) end(SIGHUP);  // the terminal is gone
}

// Each pending signal acts once, however often it came: Ctrl-Z pressed
// three times stops the program once.
void TerminalConsole::handle_signals() {
    if (auto sig = signals_.ending()) end(*sig);
    const bool resized = signals_.take(SIGWINCH);
    const bool continued = signals_.take(SIGCONT);
    if (signals_.take(SIGTSTP)) {
        suspend_terminal();
        stop_self();
        resume_terminal();
        // What came before the continue was for the stop just ended.
        signals_.collect();
        signals_.take(SIGTSTP);
        signals_.take(SIGCONT);
        signals_.take(SIGWINCH);
    } else if (continued) {
        resume_terminal();  // continued after a stop we did not make ourselves
    } else if (resized) {
        renderer_.set_terminal_rows(terminal_size(options_.out_fd).rows);
        renderer_.invalidate();
    }
}

std::string TerminalConsole::below_the_screen() const {
    // The prompt's row may be one past the last: a line end from the row
    // above gets there, scrolling if need be. What lies below was cleared
    // in the program's black: it is erased in the terminal's own colours,
    // which are set by then, so that the shell's lines (a cause after DISK
    // ERROR among them) have the user's background the whole row long.
    const CellPosition prompt = prompt_position(model_);
    if (prompt == CellPosition{model_.cursor_row(), model_.cursor_column()}) return "";
    return ansi::cup(prompt.row - 1, 1) + "\r\n" + std::string(ansi::kEraseBelow);
}

void TerminalConsole::suspend_terminal() {
    send(std::string(ansi::kResetColours) + below_the_screen() + kRestoreModes);
    raw_.suspend();
}

void TerminalConsole::resume_terminal() {
    raw_.resume();
    pending_setup_ = kEnterModes;
    renderer_.set_terminal_rows(terminal_size(options_.out_fd).rows);
    renderer_.invalidate();
}

void TerminalConsole::finish() {
    if (finished_) return;
    finished_ = true;
    std::string out = take_output(renderer_.paint_last(model_));
    out += below_the_screen();
    out += kRestoreModes;
    bool taken = true;
    if (ending_signal_ == 0) {
        try {
            send(out);
        } catch (const Interrupted&) {
            taken = false;
        }
        // A signal that came while the program ended still ends it.
        signals_.collect();
        if (auto sig = signals_.ending()) ending_signal_ = *sig;
    } else {
        taken = output_.write_at_once(out);
    }
    if (!taken) {
        // The terminal takes no output: what it has not taken is dropped,
        // so that the modes it is given back in get there; the picture may
        // stay incomplete.
        output_.discard_unsent();
        if (!output_.write_at_once(kLeaveModesAfterCut)) {
            // Not a stalled link but output stopped: the terminal is given
            // back running, as the program found it.
            output_.restart();
            output_.write_at_once(kLeaveModesAfterCut);
        }
    }
    SignalWatch::forget_terminal();
    output_.give_back();
    if (ending_signal_ != 0) {
        raw_.suspend_at_once();
    } else {
        raw_.suspend();
    }
}

}  // namespace configqx
