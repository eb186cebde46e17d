#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorax {
namespace {

std::vector<DosKey> TakeAll(KeyDecoder& decoder) {
  std::vector<DosKey> keys;
  while (decoder.HasKey()) {
    keys.push_back(decoder.TakeKey());
  }
  return keys;
}

std::vector<DosKey> Decode(KeyDecoder& decoder, std::string_view bytes, std::int64_t now_ms = 0) {
  decoder.Feed(bytes, now_ms);
  return TakeAll(decoder);
}

// The bytes with Esc and other non-printable bytes spelled out, for failure messages.
std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      text += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      text += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    } else {
      text += c;
    }
  }
  return text;
}

std::vector<DosKey> Decode(std::string_view bytes) {
  KeyDecoder decoder;
  return Decode(decoder, bytes);
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<DosKey> keys;
};

void ExpectDecodes(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.terminal << ": " << Printable(c.bytes);
  }
}

DosKey Alt(char letter) { return Extended(scan::AltLetter(letter)); }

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
  EXPECT_EQ(Alt('X'), Extended(0x2D));
}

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
      {"SGR mouse",
       "\x1b[<0;10;5M"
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
  decoder.Tick(1049);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Tick(1050);
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), Plain(key::kEsc));
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, ALetterAfterTheSilenceIsNotAlt) {
  KeyDecoder decoder;
  Decode(decoder, "\x1b", 0);
  EXPECT_EQ(Decode(decoder, "x", 60), (std::vector{Plain(key::kEsc), Plain('x')}));
  Decode(decoder, "\x1b", 100);
  EXPECT_EQ(Decode(decoder, "x", 140), std::vector{Alt('X')});
}

TEST(KeyDecoderTest, SequencesMayArriveInPieces) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b[1", 0).empty());
  EXPECT_TRUE(Decode(decoder, ";2", 20).empty());
  EXPECT_EQ(Decode(decoder, "P", 40), std::vector{Extended(scan::ShiftF(1))});
  EXPECT_TRUE(Decode(decoder, "\xe2\x94", 100).empty());
  EXPECT_EQ(Decode(decoder, "\x82", 110), std::vector{Plain(0xB3)});
}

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
      {"\xc3", {}},
  };
  for (const TimeoutCase& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes, 0);
    decoder.Tick(KeyDecoder::kEscTimeoutMs);
    EXPECT_EQ(TakeAll(decoder), c.keys) << Printable(c.bytes);
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
  }
}

TEST(KeyDecoderTest, CallerSequencesComeFirst) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1bOt", Extended(scan::F(5)));         // vt100 keypad F5
  decoder.AddSequence("\x1b[23~", Extended(scan::ShiftF(1)));  // Linux console Shift-F1
  decoder.AddSequence("x", Extended(scan::F(9)));              // not a sequence: ignored
  decoder.AddSequence("\x1b", Extended(scan::F(9)));           // nor is Esc alone
  EXPECT_EQ(Decode(decoder, "\x1bOt"), std::vector{Extended(scan::F(5))});
  EXPECT_EQ(Decode(decoder, "\x1b[23~"), std::vector{Extended(scan::ShiftF(1))});
  EXPECT_EQ(Decode(decoder, "\x1b[24~x"), (std::vector{Extended(scan::kF12), Plain('x')}));
  decoder.Feed("\x1b", 0);
  decoder.Tick(KeyDecoder::kEscTimeoutMs);
  EXPECT_EQ(decoder.TakeKey(), Plain(key::kEsc));
}

}  // namespace
}  // namespace velmorax
