/*
 * Checks the burst format on one hand-made input, then throws generated input in that format at
 * CheckKeyDecoding. The second test holds no expected events: it relies on the check, which
 * compares two decoders fed at different grain and applies its own rules for keys, mouse cells and
 * deadlines.
 */
#include "platform/key_decoder_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velmorax {
namespace {

TEST(KeyDecoderCheckTest, BurstsAndPauses) {
  const std::vector<KeyBurst> bursts = KeyBurstsOf("ab\xff\x10\x1b[\xff\xff\xff");
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[0].bytes, "ab");
  EXPECT_EQ(bursts[0].pause_ms, 16);
  // FFh FFh stands for one byte FFh, and the last FFh has nothing after it to make a pause, so it
  // counts as itself: three in the input give two here.
  EXPECT_EQ(bursts[1].bytes, "\x1b[\xff\xff");
}

// Sequences cut at every point, glued together, broken by pauses, and random bytes, the same
// ones on every run.
TEST(KeyDecoderCheckTest, AnyBytesAtAnyPace) {
  // The pauses listed are 48, 49 and 1 ms, each short of the 50 ms timeout, but neighbours add up:
  // 49 and 1 reach it exactly.
  const char* const pieces[] = {"\x1b",
                                "\x1b[",
                                "\x1bO",
                                "\x1b[1;5H",
                                "\x1b[15;2~",
                                "\x1b[[A",
                                "\x1b[11~",
                                "\x1b[1~",
                                "\x1bOP",
                                "\x1b[2$",
                                "\x1b[5^",
                                "\xc3\xa9",
                                "\xe2\x94\x80",
                                "\xf0\x9f\x98\x80",
                                "\xc3",
                                "\x80",
                                "\x7f",
                                "\n",
                                "\r",
                                "\x03",
                                "\x00",
                                "x",
                                ";",
                                "[",
                                "\xff\x30",
                                "\xff\x31",
                                "\xff\x01",
                                "\xff\xff",
                                "\x1b[<0;10;5M",
                                "\x1b[<64;1;1M",
                                "\x1b[<65;3;4m",
                                "\x1b[<",
                                "\x1b[M",
                                "\x1b[M`!!",
                                "\x80\x9f\xfe",
                                "<",
                                "M"};
  // The standard fixes what mt19937 gives for a seed, and plain remainders keep the choices the
  // same whichever standard library is used.
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
      input += random() % 5 == 0 ? std::string(1, static_cast<char>(random()))
                                 : std::string(pieces[random() % std::size(pieces)]);
    }
    // No final byte follows, so the input stops inside the sequence.
    if (round % 7 == 0) {
      input += "\x1b[" + std::string(40, '1');  // longer than any sequence
    }
    ASSERT_EQ(CheckKeyDecoding(input), "") << ::testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace velmorax
