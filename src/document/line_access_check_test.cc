/*
 * Runs CheckLineAccess on documents paired with indexes that may not belong to them, and expects
 * the empty string it returns when nothing disagrees with the records. One test lists the kinds of
 * damage by hand, the other has IndexCaseOf derive cases from pseudo-random bytes.
 */
#include "document/line_access_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/index_fixture.h"

namespace velmorax {
namespace {

TEST(LineAccessCheckTest, DamagedIndexesReadEveryLineAsTheRecordsSay) {
  // Lines begin at 0, 7, 15 and 216, so the whole index takes 16 bytes; cut to 10, it keeps two
  // records and half of a third.
  const std::string text = "first\r\nsecond\r\n" + std::string(200, 'L') + "\nlast";
  const struct {
    const char* what;
    std::string index;
  } cases[] = {
      {"whole", IndexOfText(text)},
      {"empty", ""},
      {"shorter than a record", "\x01\x02"},
      {"cut inside a record", IndexOfText(text).substr(0, 10)},
      {"decreasing", IndexBytes({0, 15, 7, 0, 7})},
      {"past the end", IndexBytes({0, 7, 400, 0xFFFFFFF0u})},
      {"negative", IndexBytes({0, 0x80000000u, 0xFFFFFFFFu, 7})},
      {"minus one and minus two", IndexBytes({0, 0xFFFFFFFFu, 0xFFFFFFFEu, 7})},
      {"at the end", IndexBytes({static_cast<std::uint32_t>(text.size())})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckLineAccess({text, c.index}), "") << c.what;
  }
  EXPECT_EQ(CheckLineAccess({"", IndexBytes({0, 0, 5})}), "");
}

// Random documents with random and damaged indexes, the same ones on every run; a few are larger
// than the blocks the scans read.
TEST(LineAccessCheckTest, AnyIndexOverAnyDocument) {
  std::mt19937 random(808);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x1a', '\0', '\xff'};
  for (int round = 0; round < 300; ++round) {
    // At least 3 bytes, so that IndexCaseOf finds its header and does not take the bytes as plain
    // text.
    std::string bytes(3 + random() % 600, ' ');
    for (char& c : bytes) {
      c = random() % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % sizeof alphabet];
    }
    if (round % 10 == 0) {
      bytes[0] = static_cast<char>(0x40 | 63);  // 64 copies of the body, then damage
    }
    ASSERT_EQ(CheckLineAccess(IndexCaseOf(bytes)), "") << "round " << round;
  }
}

}  // namespace
}  // namespace velmorax
