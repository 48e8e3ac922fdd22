// The Windows console back end on a real console: run with a console
// attached (under Wine: standard input a terminal, see tools/in-console).
// Keys go into the console's input buffer with WriteConsoleInputW, and what
// the back end painted is read back with ReadConsoleOutputW.
#include "windows/windows_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cwctype>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/screen_text.h"

namespace configqx {
namespace {

using testing::cp437;

HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

INPUT_RECORD key_event(WORD vk, wchar_t ch, bool down = true, WORD repeat = 1) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = repeat;
    record.Event.KeyEvent.wVirtualKeyCode = vk;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    return record;
}

class WindowsConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        in_ = open_console(L"CONIN$");
        out_ = open_console(L"CONOUT$");
        ASSERT_NE(in_, INVALID_HANDLE_VALUE) << "no console: run the tests through in-console";
        ASSERT_NE(out_, INVALID_HANDLE_VALUE);
        FlushConsoleInputBuffer(in_);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_TRUE(GetConsoleScreenBufferInfo(out_, &info));
        origin_ = {info.srWindow.Left, info.srWindow.Top};
    }
    void TearDown() override {
        CloseHandle(in_);
        CloseHandle(out_);
    }

    void type(std::initializer_list<INPUT_RECORD> records) {
        type(std::vector<INPUT_RECORD>(records));
    }
    // All at once, as one write into the input buffer.
    void type(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        ASSERT_TRUE(
            WriteConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }
    // The cell at a 1-based position of the window the console paints in.
    CHAR_INFO cell(int row, int col) {
        CHAR_INFO cell{};
        SMALL_RECT region{
            static_cast<SHORT>(origin_.X + col - 1), static_cast<SHORT>(origin_.Y + row - 1),
            static_cast<SHORT>(origin_.X + col - 1), static_cast<SHORT>(origin_.Y + row - 1)};
        EXPECT_TRUE(ReadConsoleOutputW(out_, &cell, {1, 1}, {0, 0}, &region));
        return cell;
    }
    std::pair<int, int> cursor() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(out_, &info);
        return {info.dwCursorPosition.Y - origin_.Y + 1, info.dwCursorPosition.X - origin_.X + 1};
    }
    bool cursor_visible() {
        CONSOLE_CURSOR_INFO info{};
        GetConsoleCursorInfo(out_, &info);
        return info.bVisible != FALSE;
    }

    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE out_ = INVALID_HANDLE_VALUE;
    COORD origin_{0, 0};
};

// Typed keys, each read before the next comes, as a typist's keys are.
TEST_F(WindowsConsoleTest, KeysFromTheInputBufferBecomeKeyTexts) {
    WindowsConsole console(in_, out_);
    type({key_event('Q', L'q'), key_event('Q', L'q', false)});
    EXPECT_EQ(console.poll_key(), "q");
    type({key_event(VK_UP, 0), key_event(VK_F1, 0)});  // no characters: no paste
    EXPECT_EQ(console.poll_key(), std::string("\0H", 2));
    EXPECT_EQ(console.poll_key(), std::string("\0;", 2));
    type({key_event(VK_ESCAPE, L'\x1b')});
    EXPECT_EQ(console.wait_key(), '\x1b');
    type({key_event(VK_SHIFT, 0), key_event('4', L'4', true, 3)});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(console.wait_key(), '4');  // a held key repeats
    type({key_event(VK_RETURN, L'\r')});
    EXPECT_EQ(console.wait_key(), '\r');
    EXPECT_EQ(console.poll_key(), "");  // nothing waits: it returns
}

// The key events of `text` as the console puts a paste into the input
// buffer: a press and a release for each character, all at once.
std::vector<INPUT_RECORD> pasted(std::wstring_view text) {
    std::vector<INPUT_RECORD> records;
    for (wchar_t ch : text) {
        const WORD vk = ch == L'\r' ? VK_RETURN : static_cast<WORD>(towupper(ch));
        records.push_back(key_event(vk, ch));
        records.push_back(key_event(vk, ch, false));
    }
    return records;
}

// A paste is never a command: at the command wait (and on a help page,
// which waits the same way) all of it is one key without a character;
// what is typed after it counts again.
TEST_F(WindowsConsoleTest, APasteIsOneKeyWithoutACharacterWhereACommandIsAwaited) {
    WindowsConsole console(in_, out_);
    type(pasted(L"s2q\rhQ"));
    EXPECT_EQ(console.wait_key(), '\0');
    type({key_event('7', L'7')});
    EXPECT_EQ(console.wait_key(), '7');
    EXPECT_EQ(console.poll_key(), "");
}

// Two characters together are already a paste, as are three and more.
TEST_F(WindowsConsoleTest, PastesOfTwoThreeAndMoreCharactersAreNoCommands) {
    WindowsConsole console(in_, out_);
    for (const wchar_t* text : {L"s2", L"sq", L"2s3", L"hsq\r", L"qx-terr s"}) {
        SCOPED_TRACE(std::wstring_view(text).size());
        type(pasted(text));
        EXPECT_EQ(console.wait_key(), '\0');
        EXPECT_EQ(console.poll_key(), "");
    }
    type(pasted(L"s"));
    EXPECT_EQ(console.wait_key(), 's');  // one alone is typed
}

// In the name field a paste is typed, character by character, with no mark.
TEST_F(WindowsConsoleTest, APasteIsTypedCharacterByCharacterInTheNameField) {
    WindowsConsole console(in_, out_);
    type(pasted(L"ab-1"));
    for (const char* key : {"a", "b", "-", "1"}) EXPECT_EQ(console.poll_key(), key);
    EXPECT_EQ(console.poll_key(), "");
}

// A long paste reaches the buffer in pieces, a moment apart: it is still one
// paste, and no piece of it, however short, counts as typed.
TEST_F(WindowsConsoleTest, APasteThatComesInPiecesIsOnePaste) {
    WindowsConsole console(in_, out_);
    type(pasted(L"qx-terr "));
    std::thread rest([&] {
        Sleep(60);
        type(pasted(L"s"));
    });
    EXPECT_EQ(console.wait_key(), '\0');
    rest.join();
    EXPECT_EQ(console.poll_key(), "");
    type(pasted(L"S"));  // one character alone is a key typed
    EXPECT_EQ(console.wait_key(), 'S');
}

TEST_F(WindowsConsoleTest, PaintsTheModelWithColoursCursorAndVisibility) {
    WindowsConsole console(in_, out_);
    console.start_up(0);
    console.move_cursor(1, 1);
    console.set_foreground(11);
    console.put_text(cp437("╔═"));
    console.move_cursor(22, 15);
    console.set_foreground(14);
    console.put_text("SELECT ONE");
    type({key_event('7', L'7')});
    EXPECT_EQ(console.wait_key(), '7');
    EXPECT_EQ(cell(1, 1).Char.UnicodeChar, L'\u2554');
    EXPECT_EQ(cell(1, 1).Attributes, 11);
    EXPECT_EQ(cell(1, 2).Char.UnicodeChar, L'\u2550');
    EXPECT_EQ(cell(22, 15).Char.UnicodeChar, L'S');
    EXPECT_EQ(cell(22, 15).Attributes, 14);
    EXPECT_EQ(cell(25, 80).Char.UnicodeChar, L' ');
    EXPECT_EQ(cursor(), std::make_pair(22, 25));
    EXPECT_FALSE(cursor_visible());  // hidden while a command key is awaited

    console.move_cursor(5, 47);
    EXPECT_EQ(console.poll_key(), "");
    EXPECT_EQ(cursor(), std::make_pair(5, 47));
    EXPECT_TRUE(cursor_visible());  // shown where a name is typed
}

TEST_F(WindowsConsoleTest, ASizeEventPaintsEverythingAfresh) {
    WindowsConsole console(in_, out_);
    console.start_up(0);
    console.move_cursor(3, 3);
    console.put_text("X");
    EXPECT_EQ(console.poll_key(), "");
    // Something else wrote over the window.
    CHAR_INFO other{};
    other.Char.UnicodeChar = L'#';
    other.Attributes = 12;
    SMALL_RECT region{static_cast<SHORT>(origin_.X + 2), static_cast<SHORT>(origin_.Y + 2),
                      static_cast<SHORT>(origin_.X + 2), static_cast<SHORT>(origin_.Y + 2)};
    WriteConsoleOutputW(out_, &other, {1, 1}, {0, 0}, &region);
    INPUT_RECORD resize{};
    resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
    resize.Event.WindowBufferSizeEvent.dwSize = {80, 25};
    type({resize});
    EXPECT_EQ(console.poll_key(), "");
    EXPECT_EQ(console.poll_key(), "");
    EXPECT_EQ(cell(3, 3).Char.UnicodeChar, L'X');
    EXPECT_EQ(cell(3, 3).Attributes, 7);
}

TEST_F(WindowsConsoleTest, TheEndLeavesTheScreenAndGivesBackModesAndCursor) {
    DWORD mode_before = 0;
    ASSERT_TRUE(GetConsoleMode(in_, &mode_before));
    CONSOLE_CURSOR_INFO cursor_before{};
    GetConsoleCursorInfo(out_, &cursor_before);
    {
        WindowsConsole console(in_, out_);
        DWORD mode = 0;
        GetConsoleMode(in_, &mode);
        EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
        EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u);  // Ctrl-C stays a control event
        console.start_up(0);
        console.move_cursor(23, 3);
        console.put_text("DISK ERROR");
        console.move_cursor(24, 1);
        console.put_text(cp437("╚"));
        console.move_cursor(23, 13);
        type({key_event('S', L's')});
        EXPECT_EQ(console.wait_key(), 's');
    }
    DWORD mode_after = 0;
    GetConsoleMode(in_, &mode_after);
    EXPECT_EQ(mode_after, mode_before);
    CONSOLE_CURSOR_INFO cursor_after{};
    GetConsoleCursorInfo(out_, &cursor_after);
    EXPECT_EQ(cursor_after.bVisible, cursor_before.bVisible);
    EXPECT_EQ(cursor_after.dwSize, cursor_before.dwSize);
    // No second screen: the message stays, the prompt goes below it.
    EXPECT_EQ(cell(23, 3).Char.UnicodeChar, L'D');
    EXPECT_EQ(cursor(), std::make_pair(25, 1));
}

// The prompt and the cursor come back in the console's own colours: the
// blanks a save's clear left in the prompt's green take them at the end, the
// text the program wrote keeps its own.
TEST_F(WindowsConsoleTest, TheEndGivesTheCellsBeyondTheTextTheConsolesOwnAttributes) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out_, &before));
    constexpr WORD kYellowOnBlue =
        FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
    ASSERT_TRUE(SetConsoleTextAttribute(out_, kYellowOnBlue));
    {
        WindowsConsole console(in_, out_);
        console.start_up(0);
        console.set_foreground(10);
        console.move_cursor(22, 15);
        console.put_line("SELECT ONE");
        console.clear_screen();
        console.set_foreground(7);
        console.put_line("Saved new configuration for QX-TERRAnov in QXS.BAT");
        console.finish();
    }
    for (int col = 1; col <= 50; ++col) EXPECT_EQ(cell(1, col).Attributes, 7) << col;
    for (auto [row, col] : {std::pair{1, 51}, {1, 80}, {2, 1}, {22, 15}, {25, 80}}) {
        EXPECT_EQ(cell(row, col).Attributes, kYellowOnBlue) << row << "," << col;
    }
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out_, &after));
    EXPECT_EQ(after.wAttributes, kYellowOnBlue);
    EXPECT_EQ(cursor(), std::make_pair(2, 1));
    SetConsoleTextAttribute(out_, before.wAttributes);
}

// Beep holds the program for the tone while a held key repeats: those
// repeats of the refused key are the one refusal; a key typed after them,
// or another key before them, still counts.
TEST_F(WindowsConsoleTest, RepeatsOfTheRefusedKeyThatCameDuringItsToneAreDropped) {
    struct Case {
        std::wstring during;  // what came in while the tone sounded
        std::vector<std::string> then;
    };
    const Case cases[] = {
        {L"!!!!a", {"a"}},
        {L"!!!!", {}},
        {L"?!!", {"?", "!", "!"}},
        {L"!a!", {"a", "!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.during.begin(), c.during.end()));
        FlushConsoleInputBuffer(in_);
        WindowsConsole console(in_, out_);
        type({key_event('1', L'!'), key_event('1', L'!', false)});
        EXPECT_EQ(console.poll_key(), "!");
        console.play_tone(1000, 1.0);
        std::vector<INPUT_RECORD> held;
        for (wchar_t ch : c.during) {
            held.push_back(key_event(ch == L'!' ? '1' : static_cast<WORD>(towupper(ch)), ch));
        }
        held.push_back(key_event('1', L'!', false));
        type(held);
        for (const std::string& key : c.then) EXPECT_EQ(console.poll_key(), key);
        EXPECT_EQ(console.poll_key(), "");
    }
}

// A shell may leave the console sending keys as terminal sequences, where
// a function key would arrive as Esc, '[', digits and '~': the digits would
// be option commands. The back end reads key events, and gives the mode back.
TEST_F(WindowsConsoleTest, KeysComeAsKeyEventsWhateverModeTheShellLeft) {
    DWORD mode_before = 0;
    ASSERT_TRUE(GetConsoleMode(in_, &mode_before));
    const DWORD left = mode_before | ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT;
    ASSERT_TRUE(SetConsoleMode(in_, left));
    {
        WindowsConsole console(in_, out_);
        DWORD mode = 0;
        GetConsoleMode(in_, &mode);
        EXPECT_EQ(mode & (ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT), 0u);
    }
    DWORD mode_after = 0;
    GetConsoleMode(in_, &mode_after);
    EXPECT_EQ(mode_after, left);
    SetConsoleMode(in_, mode_before);
}

// The signal number the key wait ends with, within a few seconds (a lost
// event fails instead of hanging).
std::optional<int> interrupted_signal(WindowsConsole& console) {
    try {
        for (int i = 0; i < 100; ++i) console.poll_key();
    } catch (const Interrupted& interrupted) {
        return interrupted.signal;
    }
    return std::nullopt;
}

TEST_F(WindowsConsoleTest, CtrlCFromTheConsoleEndsTheKeyWaitAsSigint) {
    WindowsConsole console(in_, out_);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(interrupted_signal(console), SIGINT);
}

// Wine sends no Ctrl-Break and no close event: the handler is called the
// way the system calls it, on a thread of its own.
TEST_F(WindowsConsoleTest, CtrlBreakEndsTheKeyWaitAsSigbreak) {
    WindowsConsole console(in_, out_);
    std::thread([] { EXPECT_TRUE(ControlEvents::on_event(CTRL_BREAK_EVENT)); }).join();
    EXPECT_EQ(interrupted_signal(console), SIGBREAK);
}

TEST_F(WindowsConsoleTest, AClosingWindowWaitsUntilTheConsoleIsGivenBack) {
    DWORD mode_before = 0;
    ASSERT_TRUE(GetConsoleMode(in_, &mode_before));
    std::atomic<bool> handler_done{false};
    DWORD mode_when_done = 0;
    std::thread handler;
    {
        WindowsConsole console(in_, out_);
        handler = std::thread([&] {
            ControlEvents::on_event(CTRL_CLOSE_EVENT);
            GetConsoleMode(in_, &mode_when_done);
            handler_done = true;
        });
        EXPECT_EQ(interrupted_signal(console), 1);  // a hang-up
        Sleep(200);
        EXPECT_FALSE(handler_done);  // the system would end the process now
    }
    handler.join();
    EXPECT_EQ(mode_when_done, mode_before);
}

TEST_F(WindowsConsoleTest, LogOffAndShutDownAreLeftToTheSystem) {
    EXPECT_FALSE(ControlEvents::on_event(CTRL_LOGOFF_EVENT));
    EXPECT_FALSE(ControlEvents::on_event(CTRL_SHUTDOWN_EVENT));
}

}  // namespace
}  // namespace configqx
