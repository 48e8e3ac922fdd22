#include "posix/key_decoder.h"

#include <charconv>

#include "console/cp437.h"
#include "posix/ansi.h"

namespace configqx {
namespace {

constexpr unsigned char kEsc = keyboard::kEsc;
constexpr unsigned char kBel = 7;
constexpr std::size_t kMaxParams = 16;
constexpr char kUnmappable = keyboard::kUnmappable;
// The bytes the three of an X10 mouse report follow: CSI M.
constexpr unsigned char kMouseFinal = 'M';
constexpr std::size_t kMouseReportBytes = 3;

// Parameter bytes, then intermediate bytes, of a CSI sequence.
bool is_param(unsigned char b) {
    return b >= 0x20 && b <= 0x3F;
}
bool is_final(unsigned char b) {
    return b >= 0x40 && b <= 0x7E;
}

// The first number of a parameter string such as "5" or "1;5".
int first_param(const std::string& params) {
    int value = 0;
    auto end = params.data() + params.size();
    auto [ptr, ec] = std::from_chars(params.data(), end, value);
    if (ec != std::errc() || ptr == params.data()) return -1;
    return value;
}

char letter_key(unsigned char final_byte) {
    switch (final_byte) {
        case 'A': return scan::kUp;
        case 'B': return scan::kDown;
        case 'C': return scan::kRight;
        case 'D': return scan::kLeft;
        case 'H': return scan::kHome;
        case 'F': return scan::kEnd;
        case 'P': return scan::kF1;
        case 'Q': return scan::kF2;
        case 'R': return scan::kF3;
        case 'S': return scan::kF4;
        default: return 0;
    }
}

// The keys of ESC [ n ~, by n.
constexpr struct {
    int n;
    char key;
} kTildeKeys[] = {
    {1, scan::kHome},   {2, scan::kInsert},   {3, scan::kDelete}, {4, scan::kEnd},
    {5, scan::kPageUp}, {6, scan::kPageDown}, {7, scan::kHome},   {8, scan::kEnd},
    {11, scan::kF1},    {12, scan::kF2},      {13, scan::kF3},    {14, scan::kF4},
    {15, scan::kF5},    {17, scan::kF6},      {18, scan::kF7},    {19, scan::kF8},
    {20, scan::kF9},    {21, scan::kF10},     {23, scan::kF11},   {24, scan::kF12},
};

char tilde_key(int n) {
    for (const auto& entry : kTildeKeys) {
        if (entry.n == n) return entry.key;
    }
    return 0;
}

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
char bracket_key(unsigned char final_byte) {
    constexpr char kKeys[] = {scan::kF1, scan::kF2, scan::kF3, scan::kF4, scan::kF5};
    return final_byte >= 'A' && final_byte <= 'E' ? kKeys[final_byte - 'A'] : 0;
}

// The bytes after an Esc that begin a sequence.
bool begins_a_sequence(unsigned char b) {
    return b == '[' || b == 'O' || b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

// The 8-bit controls (C1), sent as one byte or, by a UTF-8 terminal, as the
// characters U+0080 to U+009F: each is Esc and the byte 0x40 below it.
constexpr std::uint32_t kC1First = 0x80;
constexpr std::uint32_t kC1Last = 0x9F;
constexpr std::uint32_t kC1Offset = 0x40;
// String Terminator as one control.
constexpr unsigned char kSt = 0x9C;
// The lead byte of U+0080 to U+00BF in UTF-8.
constexpr unsigned char kC1Utf8Lead = 0xC2;

// An 8-bit control that begins a sequence: CSI, SS3 or a string's start.
// (Any other lone byte of that range is a broken character on a UTF-8
// terminal, and no command elsewhere.)
bool begins_a_sequence_8bit(std::uint32_t code) {
    return code >= kC1First && code <= kC1Last &&
           begins_a_sequence(static_cast<unsigned char>(code - kC1Offset));
}

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The lead bytes of the two-byte UTF-8 characters U+0080 to U+07FF, as a
// mode 1005 mouse report sends values of 96 and more.
bool is_two_byte_lead(unsigned char b) {
    return b >= 0xC2 && b <= 0xDF;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    for (char c : bytes) {
        // A byte after the wait has run out comes after what it resolved; a
        // paste goes on until its end marker.
        tick(now_ms);
        const auto b = static_cast<unsigned char>(c);
        // A slow link may pause right after a sequence's Esc, which then
        // counted as the Esc key; what follows is still that sequence, not
        // keys. (None of these bytes is a command after an Esc key.)
        const bool late = late_escape_ && now_ms - last_byte_ms_ < options_.silence_ms;
        late_escape_ = false;
        last_byte_ms_ = now_ms;
        if (late && state_ == State::kGround && !in_paste_ && begins_a_sequence(b)) ground(kEsc);
        feed_byte(b);
    }
}

void KeyDecoder::tick(std::int64_t now_ms) {
    if (!deadline() || now_ms < *deadline()) return;
    if (in_paste_) {
        // A paste whose end never came (the link lost mid-paste) ends at
        // the silence too, so that the keys after it are keys again.
        abandon();
        in_paste_ = false;
        paste_end_matched_ = 0;
        emit(std::string(keyboard::kPasteEnd));
    } else if (state_ == State::kEscape) {
        emit(std::string(1, static_cast<char>(kEsc)));
        state_ = State::kGround;
        late_escape_ = true;
    } else {
        abandon();
    }
}

// After an Esc the wait is short: a key pressed alone is Esc. Once the
// sequence (or a paste) has begun, only a long silence ends it.
std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (in_paste_) return last_byte_ms_ + options_.silence_ms;
    if (state_ == State::kGround) return std::nullopt;
    const int wait = state_ == State::kEscape ? options_.escape_wait_ms : options_.silence_ms;
    return last_byte_ms_ + wait;
}

std::optional<std::string> KeyDecoder::next_key() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

// An unfinished sequence is swallowed whole as a key we do not know; an
// unfinished character as one we cannot show.
void KeyDecoder::abandon() {
    if (state_ == State::kUtf8) {
        emit(std::string(1, kUnmappable));
    } else if (state_ != State::kGround) {
        emit_unknown();
    }
    state_ = State::kGround;
}

void KeyDecoder::ground(unsigned char b) {
    if (b == kEsc) {
        params_.clear();
        params_overflow_ = false;
        length_ = 0;
        state_ = State::kEscape;
    } else if (b == kDel || b == options_.erase_char) {
        emit(std::string(1, keyboard::kBackspace));
    } else {
        character(b);
    }
}

void KeyDecoder::character(unsigned char b) {
    if (begins_a_sequence_8bit(b)) {
        control(b);  // not a UTF-8 byte that begins a character either
    } else if (options_.utf8 && b >= 0xC2 && b <= 0xF4) {
        utf8_length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        utf8_left_ = utf8_length_ - 1;
        code_point_ = b & (0xFF >> (utf8_length_ + 1));
        state_ = State::kUtf8;
    } else if (options_.utf8 && b >= 0x80) {
        emit(std::string(1, kUnmappable));  // a byte that starts no character
    } else {
        emit(std::string(1, static_cast<char>(b)));
    }
}

// An 8-bit control that begins a sequence: that sequence, as after Esc and
// its 7-bit byte.
void KeyDecoder::control(std::uint32_t code) {
    params_.clear();
    params_overflow_ = false;
    length_ = 0;
    state_ = State::kEscape;
    escape(static_cast<unsigned char>(code - kC1Offset));
}

void KeyDecoder::feed_byte(unsigned char b) {
    if (in_paste_) {
        paste_byte(b);
        return;
    }
    switch (state_) {
        case State::kGround: ground(b); return;
        case State::kEscape: escape(b); return;
        case State::kCsi: csi(b); return;
        case State::kCsiBracket:
            state_ = State::kGround;
            bracket_key(b) != 0 ? emit_scan(bracket_key(b)) : emit_unknown();
            return;
        case State::kMouse: mouse(b); return;
        case State::kSs3: ss3(b); return;
        case State::kString:
        case State::kStringEscape: string(b); return;
        case State::kUtf8: utf8(b); return;
    }
}

void KeyDecoder::escape(unsigned char b) {
    switch (b) {
        case '[': state_ = State::kCsi; break;
        case 'O': state_ = State::kSs3; break;
        case ']':  // OSC
        case 'P':  // DCS
        case '_':  // APC
        case '^':  // PM
        case 'X':  // SOS
            state_ = State::kString;
            string_utf8_left_ = 0;
            break;
        case kEsc:
            emit(std::string(1, static_cast<char>(kEsc)));  // Esc, then a new start
            return;
        default:
            emit_unknown();  // Alt with a key: no command of ours
            state_ = State::kGround;
            return;
    }
    ++length_;
}

void KeyDecoder::csi(unsigned char b) {
    ++length_;
    if (b == '[' && length_ == 2) {
        state_ = State::kCsiBracket;  // Linux console F1 to F5
    } else if (b == kMouseFinal && length_ == 2) {
        state_ = State::kMouse;
        length_ = 0;
        mouse_lead_ = false;
    } else if (is_param(b)) {
        add_param(b);
    } else if (is_final(b)) {
        finish_csi(b);
    } else {
        abandon();  // a control character breaks the sequence off
        ground(b);
    }
}

void KeyDecoder::add_param(unsigned char b) {
    if (params_.size() < kMaxParams) {
        params_ += static_cast<char>(b);
    } else {
        params_overflow_ = true;
    }
}

void KeyDecoder::ss3(unsigned char b) {
    if (b >= '0' && b <= '9') {
        add_param(b);
    } else if (is_final(b)) {
        finish_ss3(b);
    } else {
        abandon();
        ground(b);
    }
}

// The three values of a mouse report (button, column, row) are any bytes,
// each one value; in mode 1005 a value of 96 or more is a two-byte UTF-8
// character, so a lead byte takes the continuation byte after it along.
void KeyDecoder::mouse(unsigned char b) {
    if (mouse_lead_) {
        mouse_lead_ = false;
        const bool continued = is_continuation(b);
        end_mouse_value();
        if (continued) return;
        if (state_ != State::kMouse) {
            refeed(b);
            return;
        }
    }
    if (is_two_byte_lead(b)) {
        mouse_lead_ = true;
        return;
    }
    end_mouse_value();
}

void KeyDecoder::end_mouse_value() {
    if (++length_ == kMouseReportBytes) {
        state_ = State::kGround;
        emit_unknown();
    }
}

// A string runs to ST (Esc \, or the 8-bit ST as a byte or as U+009C) or
// BEL, however long: every byte before them is its content. An Esc that
// starts no ST ends the string and starts a sequence of its own. On a UTF-8
// terminal the content is UTF-8, whose continuation bytes may be 0x9C.
void KeyDecoder::string(unsigned char b) {
    if (state_ == State::kString && options_.utf8 && string_utf8_left_ > 0 && is_continuation(b)) {
        --string_utf8_left_;
        if (string_utf8_lead_ == kC1Utf8Lead && b == kSt) {
            state_ = State::kGround;
            emit_unknown();
        }
        return;
    }
    string_utf8_left_ = 0;
    if (state_ == State::kString && options_.utf8 && b >= 0xC2 && b <= 0xF4) {
        string_utf8_lead_ = b;
        string_utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        return;
    }
    if (state_ == State::kString && b == kSt) {
        state_ = State::kGround;
        emit_unknown();
    } else if (state_ == State::kStringEscape) {
        state_ = State::kGround;
        emit_unknown();
        if (b != '\\') {
            ground(kEsc);
            feed_byte(b);
        }
    } else if (b == kBel) {
        state_ = State::kGround;
        emit_unknown();
    } else if (b == kEsc) {
        state_ = State::kStringEscape;
    }
}

void KeyDecoder::utf8(unsigned char b) {
    if ((b & 0xC0) != 0x80) {
        abandon();
        refeed(b);
        return;
    }
    code_point_ = (code_point_ << 6) | (b & 0x3F);
    if (--utf8_left_ == 0) finish_utf8();
}

// Inside a paste every byte is text, except the end marker.
void KeyDecoder::paste_byte(unsigned char b) {
    if (b == static_cast<unsigned char>(ansi::kPasteEnd[paste_end_matched_])) {
        if (++paste_end_matched_ < ansi::kPasteEnd.size()) return;
        abandon();
        in_paste_ = false;
        paste_end_matched_ = 0;
        emit(std::string(keyboard::kPasteEnd));
        return;
    }
    // What looked like the start of the end marker was pasted text.
    for (std::size_t i = 0; i < paste_end_matched_; ++i) paste_text(ansi::kPasteEnd[i]);
    paste_end_matched_ = 0;
    if (b == static_cast<unsigned char>(ansi::kPasteEnd[0])) {
        paste_end_matched_ = 1;
    } else {
        paste_text(b);
    }
}

void KeyDecoder::paste_text(unsigned char b) {
    if (state_ == State::kUtf8) {
        utf8(b);
    } else if (b < 0x20 || b == kDel || begins_a_sequence_8bit(b)) {
        emit_unknown();
    } else {
        character(b);
    }
}

void KeyDecoder::finish_csi(unsigned char final_byte) {
    state_ = State::kGround;
    if (final_byte == '~' && params_ == ansi::kPasteStartParams) {
        in_paste_ = true;
        emit(std::string(keyboard::kPasteStart));
        return;
    }
    char key = 0;
    if (params_overflow_) {
        key = 0;
    } else if (final_byte == '~') {
        key = tilde_key(first_param(params_));
    } else {
        key = letter_key(final_byte);
    }
    key != 0 ? emit_scan(key) : emit_unknown();
}

void KeyDecoder::finish_ss3(unsigned char final_byte) {
    state_ = State::kGround;
    char key = params_overflow_ ? 0 : letter_key(final_byte);
    key != 0 ? emit_scan(key) : emit_unknown();
}

void KeyDecoder::finish_utf8() {
    state_ = State::kGround;
    const std::uint32_t cp = code_point_;
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = cp >= smallest[utf8_length_] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    int ch = valid ? cp437_from_unicode(static_cast<char32_t>(cp)) : -1;
    // Keys typed as UTF-8 are always characters above 127, never ASCII.
    if (valid && begins_a_sequence_8bit(cp)) {
        in_paste_ ? emit_unknown() : control(cp);  // pasted, a control is no sequence
        return;
    }
    if (ch < 128) ch = static_cast<unsigned char>(kUnmappable);
    emit(std::string(1, static_cast<char>(ch)));
}

}  // namespace configqx
