#include "platform/key_decoder.h"

#include <vector>

#include "platform/glyphs.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// Longer escape sequences are garbage; the rest up to their final byte is swallowed.
constexpr std::size_t kLongestSequence = 32;
// Stands in for the dropped middle of an over-long sequence: no key has it among its parameters.
constexpr char kGarbageMark = '?';

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8), Meta counted as Alt.
Modifiers ModifiersOf(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// F1..F12 with modifiers; as on a PC, Alt wins over Ctrl, Ctrl over Shift.
std::optional<DosKey> FunctionKey(int n, Modifiers m) {
  if (n > 10) {
    if (m.shift || m.alt || m.ctrl) {
      return std::nullopt;  // the program has no use for modified F11 and F12
    }
    return Extended(n == 11 ? scan::kF11 : scan::kF12);
  }
  if (m.alt) {
    return Extended(scan::AltF(n));
  }
  if (m.ctrl) {
    return Extended(scan::CtrlF(n));
  }
  return Extended(m.shift ? scan::ShiftF(n) : scan::F(n));
}

// Cursor and editing keys: Shift leaves them as they are (as on a PC), Ctrl counts only with Home
// and End, Alt not at all.
std::optional<DosKey> EditingKey(std::uint8_t scan_code, Modifiers m) {
  if (m.alt) {
    return std::nullopt;
  }
  if (m.ctrl) {
    if (scan_code == scan::kHome) {
      return Extended(scan::kCtrlHome);
    }
    if (scan_code == scan::kEnd) {
      return Extended(scan::kCtrlEnd);
    }
    return std::nullopt;
  }
  return Extended(scan_code);
}

std::optional<DosKey> AltLetterKey(std::uint8_t c) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter ? std::optional(Extended(scan::AltLetter(static_cast<char>(c)))) : std::nullopt;
}

// "n;m" as numbers, at most most_numbers of them; false for anything else (private markers,
// sub-parameters, long numbers).
bool ParseParameters(std::string_view text, std::vector<int>& numbers,
                     std::size_t most_numbers = 2) {
  numbers.assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 1000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return numbers.size() <= most_numbers;
}

// Keys ending in a letter: Esc [ or Esc O, optionally "1;m" (xterm modifiers).
std::optional<DosKey> LetterKey(char final_byte, Modifiers m) {
  switch (final_byte) {
    case 'A':
      return EditingKey(scan::kUp, m);
    case 'B':
      return EditingKey(scan::kDown, m);
    case 'C':
      return EditingKey(scan::kRight, m);
    case 'D':
      return EditingKey(scan::kLeft, m);
    case 'H':
      return EditingKey(scan::kHome, m);
    case 'F':
      return EditingKey(scan::kEnd, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final_byte - 'P' + 1, m);
    case 'Z':
      return Extended(scan::kShiftTab);
    default:
      return std::nullopt;
  }
}

// Keys of the form Esc [ n ~ (xterm, Linux console, tmux), with rxvt's ^ (Ctrl) and $ (Shift).
std::optional<DosKey> NumberedKey(int n, Modifiers m) {
  switch (n) {
    case 1:
    case 7:
      return EditingKey(scan::kHome, m);
    case 2:
      return EditingKey(scan::kIns, m);
    case 3:
      return EditingKey(scan::kDel, m);
    case 4:
    case 8:
      return EditingKey(scan::kEnd, m);
    case 5:
      return EditingKey(scan::kPgUp, m);
    case 6:
      return EditingKey(scan::kPgDn, m);
    default:
      break;
  }
  // F1..F12 leave gaps at 16 and 22; 25..34 are the Linux console's and rxvt's Shift-F3..F10
  // (their Shift-F1 and F2 send what F11 and F12 send elsewhere).
  static constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  static constexpr int kShiftedNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 12; ++i) {
    if (kFunctionNumbers[i] == n) {
      return FunctionKey(i + 1, m);
    }
  }
  for (int i = 0; i < 8; ++i) {
    if (kShiftedNumbers[i] == n) {
      m.shift = true;
      return FunctionKey(i + 3, m);
    }
  }
  return std::nullopt;
}

// What a mouse report means. The terminal numbers the buttons 0..2 and the wheel 64 and 65, and
// adds Shift 4, Meta 8, Ctrl 16 and motion 32; a modifier held changes nothing here.
std::optional<Event> MouseReport(int button, int column, int row) {
  constexpr int kModifiers = 4 | 8 | 16;
  constexpr int kLeftButton = 0;
  constexpr int kWheelUp = 64;
  constexpr int kWheelDown = 65;
  if (column < 1 || row < 1) {
    return std::nullopt;
  }
  MouseEvent mouse{MouseEvent::Action::kPress, column, row};
  switch (button & ~kModifiers) {
    case kLeftButton:
      break;
    case kWheelUp:
      mouse.action = MouseEvent::Action::kWheelUp;
      break;
    case kWheelDown:
      mouse.action = MouseEvent::Action::kWheelDown;
      break;
    default:
      return std::nullopt;  // releases, motion, other buttons
  }
  return Event::Mouse(mouse);
}

// Esc [ < b ; x ; y, then M for a press or m for a release.
std::optional<Event> DecodeSgrMouse(std::string_view body) {
  std::vector<int> numbers;
  if (body.back() != 'M' || !ParseParameters(body.substr(1, body.size() - 2), numbers, 3) ||
      numbers.size() != 3) {
    return std::nullopt;
  }
  return MouseReport(numbers[0], numbers[1], numbers[2]);
}

// Esc [ M and three bytes, each its number plus 32.
std::optional<Event> DecodeLegacyMouse(std::string_view body) {
  auto number = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]) - 32; };
  return MouseReport(number(1), number(2), number(3));
}

std::optional<Event> KeyEvent(std::optional<DosKey> key) {
  return key ? std::optional(Event::Key(*key)) : std::nullopt;
}

// A complete sequence Esc, introducer ('[' or 'O'), parameters and final byte.
std::optional<DosKey> DecodeSequence(char introducer, std::string_view body) {
  char final_byte = body.back();
  std::vector<int> numbers;
  if (!ParseParameters(body.substr(0, body.size() - 1), numbers)) {
    return std::nullopt;
  }
  if (final_byte >= 'A' && final_byte <= 'Z') {
    return LetterKey(final_byte, ModifiersOf(numbers.back()));
  }
  if (introducer != '[') {
    return std::nullopt;
  }
  Modifiers m = ModifiersOf(numbers.size() > 1 ? numbers[1] : 1);
  switch (final_byte) {
    case '~':
      break;
    case '^':
      m.ctrl = true;
      break;
    case '$':
      m.shift = true;
      break;
    default:
      return std::nullopt;
  }
  return NumberedKey(numbers[0], m);
}

bool IsUtf8Lead(std::uint8_t b) { return b >= 0xC2 && b <= 0xF4; }
std::size_t Utf8Length(std::uint8_t lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, DosKey key) {
  if (bytes.size() >= 2 && bytes.size() <= kLongestSequence &&
      static_cast<std::uint8_t>(bytes[0]) == kEscByte) {
    extra_[std::string(bytes)] = key;
  }
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  Tick(now_ms);
  for (char c : bytes) {
    Step(static_cast<std::uint8_t>(c));
    last_byte_ms_ = now_ms;
  }
}

void KeyDecoder::Tick(std::int64_t now_ms) {
  if (!pending_.empty() && now_ms - last_byte_ms_ >= kEscTimeoutMs) {
    Flush();
  }
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (pending_.empty()) {
    return std::nullopt;
  }
  return last_byte_ms_ + kEscTimeoutMs;
}

Event KeyDecoder::TakeEvent() {
  Event event = events_.front();
  events_.pop_front();
  return event;
}

void KeyDecoder::Step(std::uint8_t byte) {
  if (pending_.empty()) {
    if (byte == kEscByte || IsUtf8Lead(byte)) {
      pending_.push_back(static_cast<char>(byte));
    } else if (byte < 0x80) {
      PushByte(byte);
    }  // else a stray UTF-8 continuation or an invalid byte: dropped
    return;
  }
  if (static_cast<std::uint8_t>(pending_[0]) == kEscByte) {
    StepEscape(byte);
  } else {
    StepUtf8(byte);
  }
}

std::optional<DosKey> KeyOfTypedCharacter(char32_t c, bool typing_utf8) {
  if (c == 0) {
    return std::nullopt;
  }
  if (typing_utf8) {
    return Typed(c);
  }
  const std::optional<Cp437Byte> glyph = GlyphOfUnicode(c);
  // Glyphs of control bytes (a typed ☺ would be Ctrl-A) and ASCII never come this way.
  if (glyph && *glyph >= 0x80) {
    return Plain(*glyph);
  }
  return std::nullopt;
}

void KeyDecoder::StepUtf8(std::uint8_t byte) {
  if (!IsUtf8Continuation(static_cast<char>(byte))) {
    pending_.clear();  // a broken character is dropped; the byte starts afresh
    Step(byte);
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  if (pending_.size() < Utf8Length(static_cast<std::uint8_t>(pending_[0]))) {
    return;
  }
  const Utf8Char c = DecodeUtf8At(pending_, 0);  // an over-long form or a surrogate is invalid
  pending_.clear();
  if (const std::optional<DosKey> key = KeyOfTypedCharacter(c.valid ? c.code_point : 0, utf8_)) {
    events_.push_back(Event::Key(*key));
  }
}

bool KeyDecoder::InLegacyMouseReport() const {
  return pending_.size() >= 3 && pending_.size() < 6 && pending_.compare(0, 3, "\x1b[M") == 0;
}

void KeyDecoder::StepEscape(std::uint8_t byte) {
  if (byte < 0x20 || (byte >= 0x7F && !InLegacyMouseReport())) {
    // Control and non-ASCII bytes never continue a sequence: what came so far ends here.
    Flush();
    Step(byte);
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  if (auto it = extra_.find(pending_); it != extra_.end()) {
    pending_.clear();
    events_.push_back(Event::Key(it->second));
    return;
  }
  std::optional<Event> event;
  if (ParseEscape(event) == Parse::kComplete) {
    pending_.clear();
    Push(event);
  } else if (pending_.size() >= kLongestSequence) {
    pending_.resize(2);
    pending_.push_back(kGarbageMark);
  }
}

KeyDecoder::Parse KeyDecoder::ParseEscape(std::optional<Event>& event) const {
  char introducer = pending_[1];
  if (pending_.size() == 2) {
    if (introducer == '[' || introducer == 'O') {
      return Parse::kIncomplete;
    }
    event = KeyEvent(AltLetterKey(static_cast<std::uint8_t>(introducer)));
    return Parse::kComplete;
  }
  std::string_view body = std::string_view(pending_).substr(2);
  if (introducer == '[' && body[0] == '[') {  // the Linux console's F1..F5: Esc [ [ A..E
    if (body.size() == 1) {
      return Parse::kIncomplete;
    }
    char f = body[1];
    if (f >= 'A' && f <= 'E') {
      event = KeyEvent(FunctionKey(f - 'A' + 1, {}));
    }
    return Parse::kComplete;
  }
  if (introducer == '[' && body[0] == 'M') {
    if (body.size() < 4) {
      return Parse::kIncomplete;
    }
    event = DecodeLegacyMouse(body);
    return Parse::kComplete;
  }
  // Parameter bytes are 30h..3Fh and intermediates 20h..2Fh; rxvt ends its Shift forms with $.
  char last = body.back();
  if (last < 0x40 && last != '$') {
    return Parse::kIncomplete;
  }
  if (introducer == '[' && body[0] == '<') {
    event = DecodeSgrMouse(body);
  } else {
    event = KeyEvent(DecodeSequence(introducer, body));
  }
  return Parse::kComplete;
}

void KeyDecoder::Flush() {
  std::optional<DosKey> key;
  if (pending_ == "\x1b") {
    key = Plain(key::kEsc);
  } else if (pending_ == "\x1bO") {
    key = AltLetterKey('O');  // Alt-O after all, not the start of a sequence
  }
  pending_.clear();  // anything else unfinished is swallowed
  Push(KeyEvent(key));
}

void KeyDecoder::PushByte(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return;  // Ctrl-@ has no code of its own here
    case 0x7F:
      events_.push_back(Event::Key(Plain(key::kBackspace)));
      return;
    case '\n':
      events_.push_back(Event::Key(Plain(key::kEnter)));
      return;
    default:
      events_.push_back(Event::Key(Plain(byte)));
  }
}

void KeyDecoder::Push(std::optional<Event> event) {
  if (event) {
    events_.push_back(*event);
  }
}

}  // namespace velmorax
