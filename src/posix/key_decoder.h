#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace configqx {

// Turns the bytes a terminal sends into keys. Pure: it is fed bytes with
// the time they arrived and asked to resolve what waits once time passed,
// so a lone Esc is told from an escape sequence by the gap after it.
//
// A key is a key text: a character, character 0 and a scan code, or
// character 0 alone for a sequence that names no key we know. Every
// sequence (CSI, SS3, a mouse report, a string up to its ST or BEL, begun by
// Esc or an 8-bit control) is one key however slowly it comes; only one
// left unfinished for silence_ms is dropped, and what follows is keys.
//
// A bracketed paste comes as keyboard::kPasteStart, its characters (a
// control character as a key without one, so a paste holds no Enter, Esc
// or Backspace), then keyboard::kPasteEnd, with no length bound or wait.
class KeyDecoder {
  public:
    // DEL, which most terminals send for Backspace; a control character.
    static constexpr unsigned char kDel = 127;

    struct Options {
        bool utf8 = true;                 // multi-byte characters become one key
        unsigned char erase_char = kDel;  // the terminal's erase character
        int escape_wait_ms = 50;          // longest gap after an Esc that starts a sequence
        // Longest gap inside a sequence or a character; a slow link pauses
        // far less, a terminal that sent half a sequence and died far more.
        int silence_ms = 2000;
    };

    KeyDecoder() : KeyDecoder(Options{}) {}
    explicit KeyDecoder(Options options) : options_(options) {}

    void feed(std::string_view bytes, std::int64_t now_ms);
    // Resolves what waits once its wait has run out: a lone Esc becomes
    // Esc, an unfinished sequence is dropped.
    void tick(std::int64_t now_ms);
    // When tick must be called next, if anything waits to be resolved.
    std::optional<std::int64_t> deadline() const;
    std::optional<std::string> next_key();
    bool has_key() const { return !keys_.empty(); }

  private:
    enum class State {
        kGround,
        kEscape,
        kCsi,
        kCsiBracket,
        kMouse,
        kSs3,
        kString,
        kStringEscape,
        kUtf8,
    };

    void feed_byte(unsigned char b);
    void ground(unsigned char b);
    void character(unsigned char b);
    void escape(unsigned char b);
    void csi(unsigned char b);
    void ss3(unsigned char b);
    void string(unsigned char b);
    void utf8(unsigned char b);
    void control(std::uint32_t code);
    void mouse(unsigned char b);
    void end_mouse_value();
    // A byte inside a paste, which may begin its end marker; a byte of the
    // pasted text itself.
    void paste_byte(unsigned char b);
    void paste_text(unsigned char b);
    // One more parameter byte, up to kMaxParams; past it the sequence names
    // no key.
    void add_param(unsigned char b);
    void emit(std::string key) { keys_.push_back(std::move(key)); }
    void emit_scan(char code) { emit(std::string{'\0', code}); }
    void emit_unknown() { emit(std::string(1, '\0')); }
    void finish_csi(unsigned char final_byte);
    void finish_ss3(unsigned char final_byte);
    void finish_utf8();
    void abandon();
    // Where a byte that ends a sequence without belonging to it goes.
    void refeed(unsigned char b) { in_paste_ ? paste_text(b) : ground(b); }

    Options options_;
    State state_ = State::kGround;
    std::string params_;  // parameter bytes of the sequence being read
    bool params_overflow_ = false;
    std::size_t length_ = 0;  // bytes of the sequence after its Esc
    bool in_paste_ = false;
    std::size_t paste_end_matched_ = 0;  // bytes of the end marker seen
    std::uint32_t code_point_ = 0;
    int utf8_left_ = 0;
    int utf8_length_ = 0;
    bool mouse_lead_ = false;  // a UTF-8 lead byte of a mouse value waits
    // A UTF-8 character of a string's content: its lead byte, and how many
    // continuation bytes are still to come.
    unsigned char string_utf8_lead_ = 0;
    int string_utf8_left_ = 0;
    std::int64_t last_byte_ms_ = 0;
    bool late_escape_ = false;  // the last byte was an Esc the wait resolved
    std::deque<std::string> keys_;
};

}  // namespace configqx
