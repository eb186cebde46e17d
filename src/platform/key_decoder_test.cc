/*
 * Feeds byte strings to a KeyDecoder and compares the events it queues with expected ones. Most
 * tests are tables: each case gets a new decoder, its bytes go in as one read at time 0, and the
 * queue is drained without a Tick, so the bytes alone must complete the key. The tests about
 * silence, split reads and added sequences keep one decoder across steps and pass the time by
 * hand, so nothing here depends on a real clock.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorax {
namespace {

// Empties the queue, so a later call on the same decoder sees only what came since.
std::vector<Event> TakeAll(KeyDecoder& decoder) {
  std::vector<Event> events;
  while (decoder.HasEvent()) {
    events.push_back(decoder.TakeEvent());
  }
  return events;
}

// Wraps the keys as events so that whole event lists are compared: a stray mouse event or a
// surplus key fails the test too.
std::vector<Event> Keys(const std::vector<DosKey>& keys) {
  std::vector<Event> events;
  for (DosKey key : keys) {
    events.push_back(Event::Key(key));
  }
  return events;
}

// Does not call Tick: an unfinished sequence stays in the decoder and can be continued by the next
// call.
std::vector<Event> Decode(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms = 0) {
  decoder.Feed(bytes, now_ms);
  return TakeAll(decoder);
}

// The bytes with Esc and other non-printable bytes spelled out, for failure messages.
std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    // Where char is signed, a byte from 80h up would be negative, pass for a control byte and give
    // a negative index into kHex.
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      text += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      // The high half comes first: E9h gives 14 and 9, so \xe9.
      text += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    } else {
      text += c;
    }
  }
  return text;
}

// A new decoder for each call keeps one case's leftovers out of the next; UTF-8 typing is off, as
// it is by default.
std::vector<Event> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  return Decode(decoder, bytes);
}

// An empty keys list means that the bytes must give no event at all. A literal converted to bytes
// stops at its first zero byte, so a case with one has to build the string by length.
struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<DosKey> keys;
};

// EXPECT rather than ASSERT lets the remaining cases run after a failure.
void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), Keys(c.keys)) << c.terminal << ": " << Printable(c.bytes);
  }
}

DosKey Alt(char letter) { return Extended(scan::AltLetter(letter)); }

// The number after the semicolon is 1 plus the modifier bits, Shift 1, Alt 2 and Ctrl 4. So 5 is
// Ctrl, and 6 is 1 + 1 + 4, Ctrl with Shift, which must count as Ctrl. Shift alone is dropped on
// these keys: Shift-Up is Up. In rxvt the final byte tells instead, ^ for Ctrl and $ for Shift.
TEST(KeyDecoderTest, CursorAndEditingKeys) {
  ExpectDecodes({
      {"xterm", "\x1b[A", {Extended(scan::kUp)}},
      {"xterm", "\x1b[B", {Extended(scan::kDown)}},
      {"xterm", "\x1b[C", {Extended(scan::kRight)}},
      {"xterm", "\x1b[D", {Extended(scan::kLeft)}},
      {"xterm", "\x1b[H", {Extended(scan::kHome)}},
      {"xterm", "\x1b[F", {Extended(scan::kEnd)}},
      {"xterm application mode", "\x1bOA", {Extended(scan::kUp)}},
      {"xterm application mode", "\x1bOD", {Extended(scan::kLeft)}},
      {"xterm application mode", "\x1bOH", {Extended(scan::kHome)}},
      {"xterm application mode", "\x1bOF", {Extended(scan::kEnd)}},
      {"xterm", "\x1b[2~", {Extended(scan::kIns)}},
      {"xterm", "\x1b[3~", {Extended(scan::kDel)}},
      {"xterm", "\x1b[5~", {Extended(scan::kPgUp)}},
      {"xterm", "\x1b[6~", {Extended(scan::kPgDn)}},
      {"xterm", "\x1b[1;5H", {Extended(scan::kCtrlHome)}},
      {"xterm", "\x1b[1;5F", {Extended(scan::kCtrlEnd)}},
      {"xterm Shift-Up", "\x1b[1;2A", {Extended(scan::kUp)}},
      {"xterm Ctrl-Shift-End", "\x1b[1;6F", {Extended(scan::kCtrlEnd)}},
      {"xterm", "\x1b[Z", {Extended(scan::kShiftTab)}},
      {"tmux, screen, Linux console", "\x1b[1~", {Extended(scan::kHome)}},
      {"tmux, screen, Linux console", "\x1b[4~", {Extended(scan::kEnd)}},
      {"tmux", "\x1b[1;5H", {Extended(scan::kCtrlHome)}},
      {"rxvt", "\x1b[7~", {Extended(scan::kHome)}},
      {"rxvt", "\x1b[8~", {Extended(scan::kEnd)}},
      {"rxvt", "\x1b[7^", {Extended(scan::kCtrlHome)}},
      {"rxvt", "\x1b[8^", {Extended(scan::kCtrlEnd)}},
      {"rxvt Shift-Home", "\x1b[7$", {Extended(scan::kHome)}},
  });
}

// With several modifiers Alt wins over Ctrl, and Ctrl over Shift: 7 is 1 + 2 + 4 and gives Alt-F2,
// 6 gives Ctrl-F1. Meta, bit 8, counts as Alt. The numbers before ~ have gaps, as from 15 for F5
// to 17 for F6, so they cannot be turned into keys by one subtraction. F11 and F12 have their own
// constants because F(11) would give 45h, not 85h.
TEST(KeyDecoderTest, FunctionKeys) {
  ExpectDecodes({
      {"xterm", "\x1bOP", {Extended(scan::F(1))}},
      {"xterm", "\x1bOS", {Extended(scan::F(4))}},
      {"xterm", "\x1b[15~", {Extended(scan::F(5))}},
      {"xterm", "\x1b[17~", {Extended(scan::F(6))}},
      {"xterm", "\x1b[21~", {Extended(scan::F(10))}},
      {"xterm", "\x1b[23~", {Extended(scan::kF11)}},
      {"xterm", "\x1b[24~", {Extended(scan::kF12)}},
      {"xterm", "\x1b[1;2P", {Extended(scan::ShiftF(1))}},
      {"xterm", "\x1b[1;3P", {Extended(scan::AltF(1))}},
      {"xterm", "\x1b[1;5P", {Extended(scan::CtrlF(1))}},
      {"xterm", "\x1b[1;2S", {Extended(scan::ShiftF(4))}},
      {"xterm", "\x1b[15;2~", {Extended(scan::ShiftF(5))}},
      {"xterm", "\x1b[21;2~", {Extended(scan::ShiftF(10))}},
      {"xterm", "\x1b[18;3~", {Extended(scan::AltF(7))}},
      {"xterm", "\x1b[21;5~", {Extended(scan::CtrlF(10))}},
      {"xterm Ctrl-Shift-F1", "\x1b[1;6P", {Extended(scan::CtrlF(1))}},
      {"xterm Ctrl-Alt-F2", "\x1b[1;7Q", {Extended(scan::AltF(2))}},
      {"xterm Meta-F3", "\x1b[1;9R", {Extended(scan::AltF(3))}},
      {"old xterm", "\x1bO2P", {Extended(scan::ShiftF(1))}},
      {"Linux console", "\x1b[[A", {Extended(scan::F(1))}},
      {"Linux console", "\x1b[[E", {Extended(scan::F(5))}},
      {"Linux console, rxvt", "\x1b[25~", {Extended(scan::ShiftF(3))}},
      {"Linux console, rxvt", "\x1b[26~", {Extended(scan::ShiftF(4))}},
      {"Linux console, rxvt", "\x1b[28~", {Extended(scan::ShiftF(5))}},
      {"Linux console, rxvt", "\x1b[31~", {Extended(scan::ShiftF(7))}},
      {"Linux console, rxvt", "\x1b[34~", {Extended(scan::ShiftF(10))}},
      {"rxvt", "\x1b[11~", {Extended(scan::F(1))}},
      {"rxvt", "\x1b[14~", {Extended(scan::F(4))}},
      {"rxvt", "\x1b[11^", {Extended(scan::CtrlF(1))}},
      {"rxvt", "\x1b[20^", {Extended(scan::CtrlF(9))}},
  });
}

// DEL and ^H fall together as Backspace, CR and LF as Enter. Ctrl-@ must give nothing: a ch of 0
// marks an extended key, and with scan 0 as well there would be no key in it.
TEST(KeyDecoderTest, PlainAndControlKeys) {
  ExpectDecodes({
      {"any", "a", {Plain('a')}},
      {"any", "Z~ ", {Plain('Z'), Plain('~'), Plain(' ')}},
      {"Backspace as DEL", "\x7f", {Plain(key::kBackspace)}},
      {"Backspace as ^H", "\b", {Plain(key::kBackspace)}},
      {"Enter", "\r", {Plain(key::kEnter)}},
      {"Enter as LF", "\n", {Plain(key::kEnter)}},
      {"Tab", "\t", {Plain(key::kTab)}},
      {"Ctrl-A", "\x01", {Plain(0x01)}},
      {"Ctrl-C", "\x03", {Plain(key::kCtrlBreak)}},
      {"Ctrl-Q, Ctrl-S", "\x11\x13", {Plain(0x11), Plain(0x13)}},
      {"Ctrl-Z", "\x1a", {Plain(0x1A)}},
      {"Ctrl-^", "\x1e", {Plain(0x1E)}},
      {"Ctrl-@", std::string(1, '\0'), {}},
  });
}

// Both cases of a letter give the same key. Esc and a digit vanish together, without even an Esc
// key. Some literals are split because a hex escape takes in every hex digit after it: f or 1
// written straight after \x1b would become part of that number.
TEST(KeyDecoderTest, AltLettersComeAsEscAndTheLetter) {
  ExpectDecodes({
      {"xterm", "\x1bx", {Alt('X')}},
      {"xterm", "\x1bX", {Alt('X')}},
      {"xterm", "\x1bq", {Alt('Q')}},
      {"xterm",
       "\x1b"
       "f",
       {Alt('F')}},
      {"xterm", "\x1bm", {Alt('M')}},
      {"xterm Alt-digit",
       "\x1b"
       "1",
       {}},
  });
  // Checks the row table against a plain number: X is at index 1 of the row that starts at 2Ch.
  EXPECT_EQ(Alt('X'), Extended(0x2D));
}

// C3h A9h carries the bits of U+00E9, whose glyph is byte 82h. A broken character is dropped, but
// the byte that broke it is read afresh, so A or x still arrives. The over-long form must not turn
// into a slash, and a control byte's glyph must not come out as a control key.
TEST(KeyDecoderTest, TypedUtf8BecomesCodePage437) {
  ExpectDecodes({
      {"é", "\xc3\xa9", {Plain(0x82)}},
      {"│", "\xe2\x94\x82", {Plain(0xB3)}},
      {"ß", "\xc3\x9f", {Plain(0xE1)}},
      {"€ has no glyph", "\xe2\x82\xac", {}},
      {"emoji", "\xf0\x9f\x98\x80", {}},
      {"☺ is a control byte's glyph", "\xe2\x98\xba", {}},
      {"broken character",
       "\xc3"
       "A",
       {Plain('A')}},
      {"stray continuation",
       "\xa9"
       "b",
       {Plain('b')}},
      {"over-long slash", "\xe0\x80\xaf", {}},
      {"Latin-1 é",
       "\xe9"
       "x",
       {Plain('x')}},
      {"text", "a\xc3\xa9z", {Plain('a'), Plain(0x82), Plain('z')}},
  });
}

// The same input as characters: those without a code-page-437 glyph now arrive, while broken and
// over-long forms still give nothing. The loop is its own because ExpectDecodes uses decoders with
// UTF-8 typing off.
TEST(KeyDecoderTest, TypedUtf8StaysCharactersWhileTypingIsUtf8) {
  const Case cases[] = {
      {"é", "\xc3\xa9", {Typed(U'\u00e9')}},
      {"€ has no glyph but is a character", "\xe2\x82\xac", {Typed(U'\u20ac')}},
      {"emoji", "\xf0\x9f\x98\x80", {Typed(U'\U0001F600')}},
      {"ASCII stays bytes", "a\xc3\xa9z", {Plain('a'), Typed(U'\u00e9'), Plain('z')}},
      {"broken character",
       "\xc3"
       "A",
       {Plain('A')}},
      {"over-long slash", "\xe0\x80\xaf", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.set_utf8(true);
    EXPECT_EQ(Decode(decoder, c.bytes), Keys(c.keys)) << c.terminal;
  }
}

// The x at the end proves two things: no byte of the sequence leaked out as typing, and the
// sequence ended where it should, or x would have been taken into it. In the over-long case the
// decoder must keep swallowing up to the ~, however many digits come before it.
TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  ExpectDecodes({
      {"Ctrl-Up",
       "\x1b[1;5A"
       "x",
       {Plain('x')}},
      {"Alt-PgDn",
       "\x1b[6;3~"
       "x",
       {Plain('x')}},
      {"Ctrl-F11",
       "\x1b[23;5~"
       "x",
       {Plain('x')}},
      {"keypad 5",
       "\x1b[E"
       "x",
       {Plain('x')}},
      {"paste start",
       "\x1b[200~"
       "x",
       {Plain('x')}},
      {"device attributes",
       "\x1b[?1;2c"
       "x",
       {Plain('x')}},
      {"mouse wheel to the right",
       "\x1b[<66;10;5M"
       "x",
       {Plain('x')}},
      {"focus",
       "\x1b[I"
       "x",
       {Plain('x')}},
      {"unknown number",
       "\x1b[99~"
       "x",
       {Plain('x')}},
      {"too many parameters",
       "\x1b[1;2;3P"
       "x",
       {Plain('x')}},
      {"Linux console",
       "\x1b[[Z"
       "x",
       {Plain('x')}},
      {"over-long", "\x1b[" + std::string(100, '1') + "~x", {Plain('x')}},
  });
}

// Column and row count from 1, as in the reports.
Event Mouse(MouseEvent::Action action, int column, int row) {
  return Event::Mouse({action, column, row});
}

// In the button number 4 is Shift, 16 is Ctrl, 32 is motion and 64 is the wheel. So 68 is the
// wheel up with Shift, 16 a left press with Ctrl, and 35 motion with no button. The older form
// sends each value plus 32 as one byte: ` is 96, so 64, the wheel up; + is 43, so column 11; & is
// 38, so row 6. FFh therefore gives column 223, the furthest it can express.
TEST(KeyDecoderTest, MouseReportsOfTheWheelAndTheLeftButton) {
  using enum MouseEvent::Action;
  struct MouseCase {
    const char* what;
    std::string bytes;
    std::vector<Event> events;
  };
  const MouseCase cases[] = {
      {"left press", "\x1b[<0;10;5M", {Mouse(kPress, 10, 5)}},
      {"wheel up", "\x1b[<64;1;2M", {Mouse(kWheelUp, 1, 2)}},
      {"wheel down", "\x1b[<65;80;25M", {Mouse(kWheelDown, 80, 25)}},
      {"Ctrl-click", "\x1b[<16;3;4M", {Mouse(kPress, 3, 4)}},
      {"Shift and the wheel", "\x1b[<68;3;4M", {Mouse(kWheelUp, 3, 4)}},
      {"a large terminal", "\x1b[<0;300;120M", {Mouse(kPress, 300, 120)}},
      {"two notches and a key",
       "\x1b[<65;5;5M\x1b[<65;5;5Mx",
       {Mouse(kWheelDown, 5, 5), Mouse(kWheelDown, 5, 5), Event::Key(Plain('x'))}},
      {"release", "\x1b[<0;10;5m", {}},
      {"middle press", "\x1b[<1;10;5M", {}},
      {"right press", "\x1b[<2;10;5M", {}},
      {"drag", "\x1b[<32;10;5M", {}},
      {"motion without a button", "\x1b[<35;10;5M", {}},
      {"column 0", "\x1b[<0;0;5M", {}},
      {"two numbers", "\x1b[<0;10M", {}},
      {"four numbers", "\x1b[<0;1;2;3M", {}},
      {"legacy press", "\x1b[M !!", {Mouse(kPress, 1, 1)}},
      {"legacy wheel up", "\x1b[M`+&", {Mouse(kWheelUp, 11, 6)}},
      {"legacy wheel down far out", "\x1b[Ma\xff\x80", {Mouse(kWheelDown, 223, 96)}},
      {"legacy release", "\x1b[M#!!x", {Event::Key(Plain('x'))}},
      {"legacy report cut by Enter", "\x1b[M !\r", {Event::Key(Plain(key::kEnter))}},
  };
  // ExpectDecodes takes only keys, so mouse events are compared here.
  for (const MouseCase& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.events) << c.what << ": " << Printable(c.bytes);
  }
}

// A control byte cannot belong to a sequence, so it ends the pending one at once, without the
// timeout, and is then read itself. What was pending decides the rest: a lone Esc becomes the Esc
// key, while a longer beginning such as Esc [ 1 is dropped.
TEST(KeyDecoderTest, ControlBytesEndAnUnfinishedSequence) {
  ExpectDecodes({
      {"Esc Enter", "\x1b\r", {Plain(key::kEsc), Plain(key::kEnter)}},
      {"Esc Esc", "\x1b\x1b[A", {Plain(key::kEsc), Extended(scan::kUp)}},
      {"cut off", "\x1b[1\x1b[B", {Extended(scan::kDown)}},
      {"cut off by a byte", "\x1b[1\t", {Plain(key::kTab)}},
  });
}

TEST(KeyDecoderTest, LoneEscNeedsSilence) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b", 1000).empty());
  EXPECT_EQ(decoder.Deadline(), 1000 + KeyDecoder::kEscTimeoutMs);
  // One millisecond short of the deadline; at 1050 the limit itself already counts as passed.
  decoder.Tick(1049);
  EXPECT_FALSE(decoder.HasEvent());
  decoder.Tick(1050);
  EXPECT_EQ(TakeAll(decoder), Keys({Plain(key::kEsc)}));
  // With nothing pending the caller has no time to wake up for.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

// Until its deadline a lone Esc is a key on its way, whatever follows; the start of a sequence
// is not.
TEST(KeyDecoderTest, ALoneEscIsAKeyOnItsWay) {
  // The first Esc would run out at 9030, so each step up to the [ comes before its deadline.
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.LoneEscPending());
  decoder.Feed("\x1b", 8980);
  EXPECT_FALSE(decoder.HasEvent());
  EXPECT_TRUE(decoder.LoneEscPending());
  decoder.Tick(9000);
  EXPECT_TRUE(decoder.LoneEscPending());
  decoder.Feed("[", 9010);
  EXPECT_FALSE(decoder.LoneEscPending());
  // One read finishes Down and starts a new Esc, whose own time runs from 9010; the x at 9020 is
  // early enough to make it Alt-X.
  decoder.Feed("B\x1b", 9010);
  EXPECT_EQ(TakeAll(decoder), Keys({Extended(scan::kDown)}));
  EXPECT_TRUE(decoder.LoneEscPending());
  decoder.Feed("x", 9020);
  EXPECT_FALSE(decoder.LoneEscPending());
  EXPECT_EQ(TakeAll(decoder), Keys({Alt('X')}));
}

TEST(KeyDecoderTest, ALetterAfterTheSilenceIsNotAlt) {
  KeyDecoder decoder;
  Decode(decoder, "\x1b", 0);
  // No Tick came in between, so Feed itself must notice that 60 ms have passed and end the Esc
  // before it reads x. The second round waits only 40 ms.
  EXPECT_EQ(Decode(decoder, "x", 60), Keys({Plain(key::kEsc), Plain('x')}));
  Decode(decoder, "\x1b", 100);
  EXPECT_EQ(Decode(decoder, "x", 140), Keys({Alt('X')}));
}

// The gaps of 20 ms stay below the timeout. A UTF-8 character cut between reads waits in the same
// way: E2h 94h 82h is U+2502, byte B3h.
TEST(KeyDecoderTest, SequencesMayArriveInPieces) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b[1", 0).empty());
  EXPECT_TRUE(Decode(decoder, ";2", 20).empty());
  EXPECT_EQ(Decode(decoder, "P", 40), Keys({Extended(scan::ShiftF(1))}));
  EXPECT_TRUE(Decode(decoder, "\xe2\x94", 100).empty());
  EXPECT_EQ(Decode(decoder, "\x82", 110), Keys({Plain(0xB3)}));
}

// What the silence leaves depends on whether the beginning is a key in itself. Esc O is also how
// Alt-O arrives, so it becomes that key; Esc [, a cut mouse report and half a character give
// nothing. Of two Escs the second ends the first, and the timeout ends the second.
TEST(KeyDecoderTest, TimeoutEndsUnfinishedInput) {
  struct TimeoutCase {
    std::string bytes;
    std::vector<DosKey> keys;
  };
  const TimeoutCase cases[] = {
      {"\x1b\x1b", {Plain(key::kEsc), Plain(key::kEsc)}},
      {"\x1bO", {Alt('O')}},
      {"\x1b[", {}},
      {"\x1b[15", {}},
      {"\x1b[M !", {}},
      {"\xc3", {}},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes, 0);
    decoder.Tick(KeyDecoder::kEscTimeoutMs);
    EXPECT_EQ(TakeAll(decoder), Keys(c.keys)) << Printable(c.bytes);
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
  }
}

// Without the added sequence Esc [ 23 ~ would be F11; its neighbour 24 keeps the built-in meaning,
// F12.
TEST(KeyDecoderTest, CallerSequencesComeFirst) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1bOt", Extended(scan::F(5)));         // vt100 keypad F5
  decoder.AddSequence("\x1b[23~", Extended(scan::ShiftF(1)));  // Linux console Shift-F1
  decoder.AddSequence("x", Extended(scan::F(9)));              // not a sequence: ignored
  decoder.AddSequence("\x1b", Extended(scan::F(9)));           // nor is Esc alone
  EXPECT_EQ(Decode(decoder, "\x1bOt"), Keys({Extended(scan::F(5))}));
  EXPECT_EQ(Decode(decoder, "\x1b[23~"), Keys({Extended(scan::ShiftF(1))}));
  EXPECT_EQ(Decode(decoder, "\x1b[24~x"), Keys({Extended(scan::kF12), Plain('x')}));
  // Had the lone Esc been accepted above, F9 would come here instead of Esc.
  decoder.Feed("\x1b", 0);
  decoder.Tick(KeyDecoder::kEscTimeoutMs);
  EXPECT_EQ(TakeAll(decoder), Keys({Plain(key::kEsc)}));
}

}  // namespace
}  // namespace velmorax
