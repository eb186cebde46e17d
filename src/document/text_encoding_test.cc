#include "document/text_encoding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

// The encoding of the document a name gives; non-blocking, so that a FIFO is not waited for.
TextEncoding DecideByName(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const TextEncoding encoding = DecideTextEncoding(fd);
  if (fd >= 0) {
    close(fd);
  }
  return encoding;
}

// Not forced, whatever the environment of the test run says.
class TextEncodingTest : public ::testing::Test {
 protected:
  TextEncoding Decide(std::string_view bytes) const {
    return DecideByName(dir_.Write("doc.txt", bytes).string());
  }

  const testing::ScopedEnv unforced_{kEncodingVariable, ""};
  const testing::TempDir dir_;
};

// A document that spreads its sample: ASCII lines, 200 KiB and a few bytes.
std::string AsciiDocument() {
  std::string text;
  while (text.size() < 200 * 1024) {
    text += "The quick brown fox jumps over the lazy dog.\r\n";
  }
  return text;
}

TEST_F(TextEncodingTest, ValidUtf8IsUtf8AndAnythingElseCodePage437) {
  struct Case {
    std::string_view bytes;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"", TextEncoding::kUtf8},
      {"plain ASCII\r\n\ttabbed\r\n\x1A", TextEncoding::kUtf8},
      {"Caf\u00E9 cr\u00E8me \u2014 na\u00EFve\n\u4E2D\u6587 \U0001F600\n", TextEncoding::kUtf8},
      {"\xDA\xC4\xC4\xBF\r\n\xB3 box \xB3\r\n", TextEncoding::kCp437},  // ┌──┐ │ box │
      {"Caf\x82 cr\x8Ame", TextEncoding::kCp437},                       // é è in code page 437
      {"ends in the middle \xE2\x82", TextEncoding::kCp437},
      {"overlong \xC0\xAF", TextEncoding::kCp437},
      {"surrogate \xED\xA0\x80", TextEncoding::kCp437},
      {"\x80 starts with a continuation byte", TextEncoding::kCp437},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decide(c.bytes), c.encoding) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST_F(TextEncodingTest, AFewWindowsWhateverTheSize) {
  EXPECT_EQ(EncodingSample(0), (std::vector<SampleWindow>{{0, 0}}));
  EXPECT_EQ(EncodingSample(96 * 1024), (std::vector<SampleWindow>{{0, 96 * 1024}}));
  for (const std::int64_t size :
       {std::int64_t{96 * 1024 + 1}, std::int64_t{200 * 1024 + 13}, std::int64_t{0x7FFFFFFF}}) {
    const std::vector<SampleWindow> windows = EncodingSample(size);
    ASSERT_EQ(windows.size(), 9u);
    EXPECT_EQ(windows.front(), (SampleWindow{0, 64 * 1024}));
    EXPECT_EQ(windows.back().offset + windows.back().length, size);
    for (std::size_t k = 1; k < windows.size(); ++k) {
      EXPECT_EQ(windows[k].length, 4 * 1024);
      EXPECT_GE(windows[k].offset, windows[k - 1].offset + windows[k - 1].length / 2);
    }
  }
}

TEST_F(TextEncodingTest, ACharacterCutByAWindowEdgeIsReadWhole) {
  // Characters of 2, 3 and 4 bytes and nothing else, shifted by 0 to 8 bytes in documents of one
  // size, so of the same windows: every edge of every window, and every edge of what is read
  // around it, cuts each of them after each of its bytes.
  const std::string_view pattern = "\u00E9\u20AC\U0001F600";
  const std::size_t size = 200 * 1024 + 13;
  for (std::size_t shift = 0; shift < pattern.size(); ++shift) {
    std::string text(shift, 'a');
    while (text.size() + pattern.size() <= size) {
      text += pattern;
    }
    text.resize(size, 'a');
    EXPECT_EQ(Decide(text), TextEncoding::kUtf8) << "shifted by " << shift;
  }
  const std::string ascii = AsciiDocument();
  // And a broken byte at either end of a window is seen, so every window is read whole.
  for (const SampleWindow& window : EncodingSample(static_cast<std::int64_t>(ascii.size()))) {
    for (const std::int64_t at : {window.offset, window.offset + window.length - 1}) {
      std::string text = ascii;
      text[static_cast<std::size_t>(at)] = '\xFF';
      EXPECT_EQ(Decide(text), TextEncoding::kCp437) << "broken byte at " << at;
    }
  }
}

TEST_F(TextEncodingTest, ALargeDocumentIsSampledNotRead) {
  // 2 GiB less a byte of zeros, which take no room on the disk.
  const std::string path = dir_.Write("large.txt", "").string();
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::int64_t size = 0x7FFFFFFF;
  ASSERT_EQ(ftruncate(fd, size), 0);
  EXPECT_EQ(DecideTextEncoding(fd), TextEncoding::kUtf8);
  // A broken byte between the windows is missed: a few reads decide, whatever the size, at the
  // price of a document broken only far from its sample opening in UTF-8 mode, where that byte
  // shows as U+FFFD.
  const std::vector<SampleWindow> windows = EncodingSample(size);
  const std::int64_t gap = (windows[4].offset + windows[4].length + windows[5].offset) / 2;
  ASSERT_EQ(pwrite(fd, "\xFF", 1, gap), 1);
  EXPECT_EQ(DecideTextEncoding(fd), TextEncoding::kUtf8);
  ASSERT_EQ(pwrite(fd, "\xFF", 1, windows[5].offset + 100), 1);
  EXPECT_EQ(DecideTextEncoding(fd), TextEncoding::kCp437);
  close(fd);
}

TEST_F(TextEncodingTest, TheVariableForcesEitherEncoding) {
  const std::string utf8 = dir_.Write("utf8.txt", "Caf\u00E9").string();
  const std::string cp437 = dir_.Write("cp437.txt", "Caf\x82").string();
  struct Case {
    const char* value;
    TextEncoding utf8, cp437;
  };
  const Case cases[] = {
      {"utf-8", TextEncoding::kUtf8, TextEncoding::kUtf8},
      {"UTF-8", TextEncoding::kUtf8, TextEncoding::kUtf8},
      {"cp437", TextEncoding::kCp437, TextEncoding::kCp437},
      {"CP437", TextEncoding::kCp437, TextEncoding::kCp437},
      {"latin1", TextEncoding::kUtf8, TextEncoding::kCp437},  // ignored
      {"utf8 ", TextEncoding::kUtf8, TextEncoding::kCp437},
      {"", TextEncoding::kUtf8, TextEncoding::kCp437},
  };
  for (const Case& c : cases) {
    const testing::ScopedEnv forced(kEncodingVariable, c.value);
    EXPECT_EQ(DecideByName(utf8), c.utf8) << c.value;
    EXPECT_EQ(DecideByName(cp437), c.cp437) << c.value;
  }
}

TEST_F(TextEncodingTest, ByDescriptorAsByNameLeavingTheOffset) {
  const std::string path = dir_.Write("doc.txt", "line one\r\nCaf\x82\r\n").string();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 5, SEEK_SET), 5);
  EXPECT_EQ(DecideTextEncoding(fd), TextEncoding::kCp437);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 5);
  close(fd);
  EXPECT_EQ(DecideByName(path), TextEncoding::kCp437);
  // What cannot be read keeps the behaviour of code page 437.
  EXPECT_EQ(DecideByName((dir_.path() / "missing.txt").string()), TextEncoding::kCp437);
  EXPECT_EQ(DecideTextEncoding(-1), TextEncoding::kCp437);
}

}  // namespace
}  // namespace velmorax
