#include "annotations/annotation_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "annotations/annotation_file_check.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What the loader fills, as a start-up holds it before loading.
struct Loaded {
  Annotations tables;
  LineNumber current_line = 1;
  ColorSettings colors;
  ChapterSortMode sort_mode = ChapterSortMode::ByLine;

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int k = 1; k <= tables.chapter_count; ++k) {
      titles.push_back(tables.chapters[k].title.str() + "@" +
                       std::to_string(tables.chapters[k].line));
    }
    return titles;
  }
  std::vector<std::string> Keywords() const {
    std::vector<std::string> words;
    for (int k = 1; k <= tables.keyword_count; ++k) {
      words.push_back(tables.keywords[k].str());
    }
    return words;
  }
  std::string PageFinds() const {
    return tables.odd_page_find.marker_text.str() + "@" +
           std::to_string(tables.odd_page_find.column) + " " +
           tables.even_page_find.marker_text.str() + "@" +
           std::to_string(tables.even_page_find.column);
  }
  std::string Header() const {
    return std::to_string(tables.chapter_count) + "/" + std::to_string(tables.keyword_count) + "/" +
           std::to_string(current_line) + "/" + std::to_string(colors.viewer_foreground) + "/" +
           std::to_string(colors.viewer_background) + "/" + std::to_string(colors.viewer_highlight);
  }
  std::string Format() { return FormatAnnotations(tables, current_line, colors, sort_mode); }
};

Loaded Parse(std::string_view bytes) {
  Loaded loaded;
  ParseAnnotations(bytes, loaded.tables, loaded.current_line, loaded.colors);
  return loaded;
}

TEST(NextFieldTest, CutsAtTheSeparatorAndEndsWithAnEmptyField) {
  struct Case {
    std::string_view line;
    std::vector<std::pair<std::string, bool>> fields;
  } cases[] = {
      {"", {{"", false}}},
      {"Intro", {{"Intro", false}}},
      {"a/b", {{"a", true}, {"b", false}}},
      {"a/", {{"a", true}, {"", false}}},
      {"//x", {{"", true}, {"", true}, {"x", false}}},
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    for (const auto& [text, ended] : c.fields) {
      Field field = NextField(c.line, position, '/');
      EXPECT_EQ(field.text, text) << c.line;
      EXPECT_EQ(field.ended_by_separator, ended) << c.line;
    }
    EXPECT_EQ(NextField(c.line, position, '/').text, "") << c.line;
  }
}

TEST(ParseHeaderLineTest, TakesSixDecimalNumbersAndMarksTheRestMissing) {
  struct Case {
    std::string_view line;
    std::array<std::int32_t, 6> numbers;
  } cases[] = {
      {"3/2/1450/15/1/14", {3, 2, 1450, 15, 1, 14}},
      {"", {-1, -1, -1, -1, -1, -1}},
      {"5/1", {5, 1, -1, -1, -1, -1}},
      {"5/1/", {5, 1, -1, -1, -1, -1}},
      {"1/2/3/4/5/6/7/x", {1, 2, 3, 4, 5, 6}},
      {"  7/+8/-9/10 /1x/$1F", {7, 8, -9, -1, -1, -1}},
      {"/ /+/-/0/00012", {-1, -1, -1, -1, 0, 12}},
      // The low 32 bits of the value, signed.
      {"4294967297/2147483648/-2147483648/99999999999999999999",
       {1, INT32_MIN, INT32_MIN, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHeaderLine(c.line), c.numbers) << c.line;
  }
}

// A damaged or hand-edited file: each field out of place falls back on its own.
TEST(ParseAnnotationsTest, ForgivesWhatAHandEditedFileHolds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string header;
    std::vector<std::string> titles;
    std::vector<std::string> keywords;
    std::string page_finds;
  } cases[] = {
      {"empty file", "", "0/0/1/15/1/14", {}, {}, "@-1 @-1"},
      {"complete",
       "2/1/1450/14/2/13\r\nLiver/900\r\nAllergies/12\r\nand/or\r\nPage/70\r\n- /3\r\n",
       "2/1/1450/14/2/13",
       {"Allergies@12", "Liver@900"},
       {"and/or"},
       "Page@70 - @3"},
      {"refused count reads its lines as the next section",
       "600/2/10/15/1/14\r\nzeta/3\r\nAlpha\r\n",
       "0/2/10/15/1/14",
       {},
       {"Alpha", "zeta/3"},
       "@-1 @-1"},
      {"count 501 is refused",
       "501/0/10/15/1/14\r\nOdd/5\r\n",
       "0/0/10/15/1/14",
       {},
       {},
       "Odd@5 @-1"},
      {"colours 0 are taken",
       "3/2/10/0/0/0",
       "3/2/10/0/0/0",
       {"@0", "@0", "@0"},
       {"", ""},
       "@-1 @-1"},
      {"colours out of range keep their values",
       "0/0/5/16/8/-1\r\n",
       "0/0/5/15/1/14",
       {},
       {},
       "@-1 @-1"},
      {"short header", "1/0\r\nA/4\r\n", "1/0/1/15/1/14", {"A@4"}, {}, "@-1 @-1"},
      {"trailing separator", "0/0/9/3/", "0/0/9/3/1/14", {}, {}, "@-1 @-1"},
      {"trailing garbage", "0/0/9/3/4/5/junk/77\r\n", "0/0/9/3/4/5", {}, {}, "@-1 @-1"},
      {"garbage in a field", "0/0/9/3/4/5x\r\n", "0/0/9/3/4/14", {}, {}, "@-1 @-1"},
      {"current line far out", "0/0/40000", "0/0/40000/15/1/14", {}, {}, "@-1 @-1"},
      {"current line negative", "0/0/-3", "0/0/1/15/1/14", {}, {}, "@-1 @-1"},
      {"current line above 32 bits signed", "0/0/2147483648", "0/0/1/15/1/14", {}, {}, "@-1 @-1"},
      {"chapter lines",
       "9/0/1/15/1/14\r\nIntro\r\nIntro/12x\r\nA/B/12\r\n/12\r\nB/ 7\r\nC/-1\r\n"
       "D/4294967295\r\nE/4294967296\r\nF/$1F\r\n",
       "9/0/1/15/1/14",
       // Equal lines in the order the sort leaves them.
       {"F@0", "E@0", "C@0", "Intro@0", "Intro@0", "A@0", "B@7", "@12", "D@4294967295"},
       {},
       "@-1 @-1"},
      {"page-find columns",
       "0/0/1/15/1/14\r\nPage/40000\r\nx/-32768\r\n",
       "0/0/1/15/1/14",
       {},
       {},
       "Page@-1 x@-32768"},
      {"missing lines read as empty",
       "5/2/1/15/1/14\r\nC/3\r\nB/2\r\nA/1\r\n",
       "5/2/1/15/1/14",
       {"@0", "@0", "A@1", "B@2", "C@3"},
       {"", ""},
       "@-1 @-1"},
      {"Ctrl-Z ends the file in the middle of a line",
       "2/0/1/15/1/14\r\nA/5\x1a/7\r\nB/9\r\nP/1\r\n",
       "2/0/1/15/1/14",
       {"@0", "A@5"},
       {},
       "@-1 @-1"},
      {"LF-only lines",
       "1/1/3/15/1/14\nA/2\nkey\nP/4\nQ/5\n",
       "1/1/3/15/1/14",
       {"A@2"},
       {"key"},
       "P@4 Q@5"},
      {"CR-only lines",
       "1/1/3/15/1/14\rA/2\rkey\rP/4\rQ/5\r",
       "1/1/3/15/1/14",
       {"A@2"},
       {"key"},
       "P@4 Q@5"},
      {"CR CR LF is an empty line",
       "0/1/3/15/1/14\r\r\nP/4\r\n",
       "0/1/3/15/1/14",
       {},
       {""},
       "P@4 @-1"},
      {"lines longer than 80",
       "1/1/3/15/1/14\r\n" + std::string(45, 't') + "/8\r\n" + std::string(100, 'k') + "\r\n" +
           std::string(78, 'm') + "/1234\r\n" + std::string(80, 'n') + "/5\r\n",
       "1/1/3/15/1/14",
       {std::string(40, 't') + "@8"},
       {std::string(40, 'k')},
       std::string(78, 'm') + "@1 " + std::string(80, 'n') + "@-1"},
  };
  for (const Case& c : cases) {
    Loaded loaded = Parse(c.bytes);
    EXPECT_EQ(loaded.Header(), c.header) << c.what;
    EXPECT_EQ(loaded.Titles(), c.titles) << c.what;
    EXPECT_EQ(loaded.Keywords(), c.keywords) << c.what;
    EXPECT_EQ(loaded.PageFinds(), c.page_finds) << c.what;
  }
}

TEST(LoadAnnotationsTest, AFileThatCannotBeReadGivesEmptyTablesAndLineOne) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "dir.ard");
  dir.Write("file", "x");
  std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.ard");
  dir.Write("locked.ard", "3/0/9/4/4/4\r\n");
  std::filesystem::permissions(dir.path() / "locked.ard", std::filesystem::perms::none);
  std::vector<std::string> names = {"missing.ard", "dir.ard", "file/x.ard", "dangling.ard"};
  if (access((dir.path() / "locked.ard").c_str(), R_OK) != 0) {  // root reads it anyway
    names.push_back("locked.ard");
  }
  for (const std::string& name : names) {
    Loaded loaded;
    loaded.current_line = 77;
    loaded.tables.chapter_count = 4;
    loaded.tables.odd_page_find = {"stale", 3};
    LoadAnnotations((dir.path() / name).string(), loaded.tables, loaded.current_line,
                    loaded.colors);
    EXPECT_EQ(loaded.Header(), "0/0/1/15/1/14") << name;
    EXPECT_EQ(loaded.PageFinds(), "@-1 @-1") << name;
  }
}

TEST(LoadAnnotationsTest, ReadsTheFileAndLeavesAMissingCurrentLineAlone) {
  testing::TempDir dir;
  dir.Write("a.ard", "1/0\r\nHeart/9\r\n");
  Loaded loaded;
  loaded.current_line = 33;
  LoadAnnotations((dir.path() / "a.ard").string(), loaded.tables, loaded.current_line,
                  loaded.colors);
  EXPECT_EQ(loaded.Header(), "1/0/33/15/1/14");
  EXPECT_THAT(loaded.Titles(), ElementsAre("Heart@9"));
}

TEST(BringIntoDocumentTest, KeepsLinesInsideAndBringsLaterOnesToTheLast) {
  EXPECT_EQ(BringIntoDocument(0, 10), 0u);
  EXPECT_EQ(BringIntoDocument(10, 10), 10u);
  EXPECT_EQ(BringIntoDocument(11, 10), 10u);
  EXPECT_EQ(BringIntoDocument(100000, 40000), 40000u);
  EXPECT_EQ(BringIntoDocument(5, 0), 1u);
}

class SaveAnnotationsTest : public ::testing::Test {
 protected:
  std::string Save(Loaded& loaded, const FileFaults& faults = {}) {
    EXPECT_TRUE(SaveAnnotations(file_, loaded.tables, loaded.current_line, loaded.colors,
                                loaded.sort_mode, faults));
    return dir_.Read("a.ard");
  }
  Loaded Load() {
    Loaded loaded;
    LoadAnnotations(file_, loaded.tables, loaded.current_line, loaded.colors);
    return loaded;
  }

  testing::TempDir dir_;
  std::string file_ = (dir_.path() / "a.ard").string();
};

TEST_F(SaveAnnotationsTest, NoFileAtStartWritesThreeLines) {
  Loaded loaded = Load();
  EXPECT_EQ(Save(loaded), "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n");
  loaded.current_line = 250;
  EXPECT_EQ(Save(loaded), "0/0/250/15/1/14\r\n/-1\r\n/-1\r\n");
}

TEST_F(SaveAnnotationsTest, WritesSlashesAsBlanksExceptInKeywords) {
  Loaded loaded;
  loaded.sort_mode = ChapterSortMode::ByTitle;
  loaded.tables.chapter_count = 3;
  loaded.tables.chapters[1] = {"Heart/Lungs", 10000};
  loaded.tables.chapters[2] = {"Allergies", 1450};
  loaded.tables.chapters[3] = {"/Zinc/", 4294967295u};
  loaded.tables.keyword_count = 2;
  loaded.tables.keywords[1] = "/";
  loaded.tables.keywords[2] = "and/or";
  loaded.tables.odd_page_find = {"Page/", 70};
  loaded.tables.even_page_find = {"", 0};
  loaded.current_line = 1450;
  std::string bytes = Save(loaded);
  EXPECT_EQ(bytes,
            "3/2/1450/15/1/14\r\nAllergies/1450\r\nHeart Lungs/10000\r\n Zinc /4294967295\r\n"
            "/\r\nand/or\r\nPage /70\r\n/0\r\n");
  EXPECT_EQ(loaded.sort_mode, ChapterSortMode::ByLine);
  Loaded back = Load();
  EXPECT_THAT(back.Titles(),
              ElementsAre("Allergies@1450", "Heart Lungs@10000", " Zinc @4294967295"));
  EXPECT_THAT(back.Keywords(), ElementsAre("/", "and/or"));
  EXPECT_EQ(back.PageFinds(), "Page @70 @0");
  EXPECT_EQ(Save(back), bytes);
}

// A title taken from a document line may hold bytes that would end the line or the file.
TEST_F(SaveAnnotationsTest, LineBreaksInTextsBecomeBlanks) {
  Loaded loaded;
  loaded.tables.chapter_count = 1;
  loaded.tables.chapters[1] = {
      "a\x1a"
      "b\rc\nd",
      5};
  loaded.tables.keyword_count = 1;
  loaded.tables.keywords[1] = "k\x1a";
  loaded.tables.odd_page_find = {"\r", 2};
  EXPECT_EQ(Save(loaded), "1/1/1/15/1/14\r\na b c d/5\r\nk \r\n /2\r\n/-1\r\n");
  EXPECT_THAT(Load().Titles(), ElementsAre("a b c d@5"));
}

TEST_F(SaveAnnotationsTest, EqualKeysKeepTheirPlacesFromRunToRun) {
  Loaded loaded;
  loaded.tables.chapter_count = 3;
  loaded.tables.chapters[1] = {"One", 5};
  loaded.tables.chapters[2] = {"Two", 5};
  loaded.tables.chapters[3] = {"Three", 5};
  loaded.tables.keyword_count = 3;
  loaded.tables.keywords[1] = "apple";
  loaded.tables.keywords[2] = "Apple";
  loaded.tables.keywords[3] = "APPLE";
  std::string bytes = Save(loaded);
  for (int run = 0; run < 3; ++run) {
    Loaded back = Load();
    EXPECT_EQ(Save(back), bytes) << "run " << run;
  }
}

TEST_F(SaveAnnotationsTest, FullTablesComeBackCompletely) {
  Loaded loaded;
  loaded.tables.chapter_count = kMaxChapters;
  loaded.tables.keyword_count = kMaxKeywords;
  std::string expected = "500/500/1/15/1/14\r\n";
  for (int k = 1; k <= kMaxChapters; ++k) {
    // Stored in reverse; written in line order with 40-character titles.
    std::string title = std::string(36, 'T') + std::to_string(1000 + k);
    loaded.tables.chapters[kMaxChapters + 1 - k] = {title, static_cast<LineNumber>(k * 1000)};
    expected += title + "/" + std::to_string(k * 1000) + "\r\n";
  }
  std::vector<std::string> words;
  for (int k = 1; k <= kMaxKeywords; ++k) {
    words.push_back(std::string(36, 'k') + std::to_string(1000 + k));
    loaded.tables.keywords[k] = words.back();
    expected += words.back() + "\r\n";
  }
  expected += "/-1\r\n/-1\r\n";
  EXPECT_EQ(Save(loaded), expected);
  Loaded back = Load();
  ASSERT_EQ(back.tables.chapter_count, kMaxChapters);
  EXPECT_EQ(back.tables.chapters[kMaxChapters].line, 500000u);
  EXPECT_THAT(back.Keywords(), ElementsAreArray(words));
  EXPECT_EQ(Save(back), expected);
}

TEST_F(SaveAnnotationsTest, CurrentLinesBeyondSixteenBitsComeBack) {
  for (LineNumber line : {40000u, 100000u}) {
    Loaded loaded;
    loaded.current_line = line;
    EXPECT_EQ(Save(loaded), "0/0/" + std::to_string(line) + "/15/1/14\r\n/-1\r\n/-1\r\n");
    EXPECT_EQ(Load().current_line, line);
  }
}

TEST_F(SaveAnnotationsTest, MonochromeColoursComeBackInFull) {
  Loaded loaded;
  loaded.colors = {7, 0, 15};
  EXPECT_EQ(Save(loaded), "0/0/1/7/0/15\r\n/-1\r\n/-1\r\n");
  Loaded back = Load();
  EXPECT_EQ(back.colors.viewer_foreground, 7);
  EXPECT_EQ(back.colors.viewer_background, 0);
  EXPECT_EQ(back.colors.viewer_highlight, 15);
}

TEST_F(SaveAnnotationsTest, AFailedSaveKeepsTheOldFile) {
  using Point = FileFaults::Point;
  dir_.Write("a.ard", "old");
  for (FileFaults faults :
       {FileFaults{Point::kCreate, -1}, FileFaults{Point::kWrite, -1}, FileFaults{Point::kSync, -1},
        FileFaults{Point::kRename, -1}, FileFaults{Point::kNone, 10}}) {
    Loaded loaded;
    EXPECT_FALSE(SaveAnnotations(file_, loaded.tables, loaded.current_line, loaded.colors,
                                 loaded.sort_mode, faults));
    EXPECT_EQ(dir_.Read("a.ard"), "old");
  }
  std::filesystem::create_directory(dir_.path() / "dir.ard");
  Loaded loaded;
  EXPECT_FALSE(SaveAnnotations((dir_.path() / "dir.ard").string(), loaded.tables,
                               loaded.current_line, loaded.colors, loaded.sort_mode));
  EXPECT_FALSE(SaveAnnotations((dir_.path() / "no" / "a.ard").string(), loaded.tables,
                               loaded.current_line, loaded.colors, loaded.sort_mode));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "dir.ard"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

// Mutated and random files, the same ones on every run: loading returns with everything in range,
// and what it gives is saved, loaded and saved again to the same bytes.
TEST(ParseAnnotationsTest, AnyBytesLoadAndSaveStably) {
  std::mt19937 random(4141);
  auto draw = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string many = "60/60/1/15/1/14\r\n";
  for (int k = 0; k < 60; ++k) {
    many += "Chapter " + std::to_string(k) + "/" + std::to_string(k * 7919 % 100) + "\r\n";
  }
  for (int k = 0; k < 60; ++k) {
    many += (k % 2 == 0 ? "key " : "KEY ") + std::to_string(k % 20) + "\r\n";
  }
  many += "Page/70\r\n/-1\r\n";
  const std::vector<std::string> seeds = {
      "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n",
      "3/2/1450/15/1/14\r\nAllergies/1450\r\nHeart Lungs/10000\r\nIntro/12\r\nand/or\r\n"
      "liver\r\nPage/70\r\n- /3\r\n",
      "4/3/100000/0/0/0\n" + std::string(45, 'T') + "/7\nA/7\na/7\nB/x/3\n" + std::string(90, 'k') +
          "\nApple\napple\n" + std::string(74, 'n') + "/32768\n",
      many,
  };
  const std::string interesting =
      "/\r\n\x1a"
      "0123456789-+ $aA";
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    if (round % 4 == 3) {
      for (std::size_t n = draw(400); n > 0; --n) {
        bytes +=
            draw(3) == 0 ? static_cast<char>(draw(256)) : interesting[draw(interesting.size())];
      }
    } else {
      bytes = seeds[draw(seeds.size())];
      for (std::size_t edits = 1 + draw(8); edits > 0; --edits) {
        std::size_t at = draw(bytes.size() + 1);
        char c =
            draw(4) == 0 ? static_cast<char>(draw(256)) : interesting[draw(interesting.size())];
        switch (draw(5)) {
          case 0:
            bytes.insert(at, 1, c);
            break;
          case 1:
            if (at < bytes.size()) {
              bytes[at] = c;
            }
            break;
          case 2:
            bytes.erase(at, draw(20));
            break;
          case 3:
            bytes.insert(at, bytes.substr(draw(bytes.size() + 1), draw(200)));
            break;
          default:
            bytes.replace(0, bytes.find('/'), std::to_string(draw(600)));  // a new chapter count
            break;
        }
      }
    }
    ASSERT_EQ(CheckAnnotationBytes(bytes), "") << "round " << round;
  }
}

}  // namespace
}  // namespace velmorax
