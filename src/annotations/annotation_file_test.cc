/*
 * Checks how annotation files are parsed, formatted, saved and merged. The first tests work on
 * bytes in memory: single fields, the header line, then whole files with damaged parts. The later
 * ones go through a real file in a temporary directory. There each Loaded plays one reader, and
 * the base it gets from loading travels with it into every save, which refreshes it. Whether a
 * save merges depends on what happened to the file between those two steps, so the order of Load
 * and Save calls in a test is part of what it tests. The last test feeds mutated and random bytes
 * through a load, save, load and save round.
 */
#include "annotations/annotation_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "annotations/annotation_file_check.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

// What the loader fills, as a start-up holds it before loading.
struct Loaded {
  // Parse and Load both use this value as it stands, so a test for UTF-8 has to set the encoding
  // and call the loader itself.
  TextEncoding encoding = TextEncoding::kCp437;
  Annotations tables;
  LineNumber current_line = kFirstLine;
  ColorSettings colors;
  ChapterSortMode sort_mode = ChapterSortMode::ByLine;
  // Holds no version until Load or a successful save sets one. A reader saved without loading
  // therefore merges with any ordinary file it finds under the name.
  AnnotationBase base;

  // Entries count from 1, so the count goes up before it is used as the index. The table must
  // still have room, and the new entry stays unsorted at the end until a save sorts it.
  void AddChapter(std::string_view title, LineNumber line) {
    tables.chapters[++tables.chapter_count] = {title, line};
  }
  void AddKeyword(std::string_view word) { tables.keywords[++tables.keyword_count] = word; }
  // The last entry fills the gap, so the order is lost until the next save sorts the table:
  // removing Intro from Intro, Heart, Lungs leaves Lungs, Heart. Only the first match goes, and a
  // title that is not there changes nothing.
  void RemoveChapter(std::string_view title) {
    for (int k = 1; k <= tables.chapter_count; ++k) {
      if (tables.chapters[k].title == title) {
        tables.chapters[k] = tables.chapters[tables.chapter_count--];
        return;
      }
    }
  }
  // Works as RemoveChapter does, and the comparison is exact: removing "iron" leaves "Iron" in
  // place.
  void RemoveKeyword(std::string_view word) {
    for (int k = 1; k <= tables.keyword_count; ++k) {
      if (tables.keywords[k] == word) {
        tables.keywords[k] = tables.keywords[tables.keyword_count--];
        return;
      }
    }
  }

  // Gives "title@line" in table order, so a comparison with a list checks the sorting as well as
  // the contents.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int k = 1; k <= tables.chapter_count; ++k) {
      titles.push_back(tables.chapters[k].title.str() + "@" +
                       std::to_string(tables.chapters[k].line.value()));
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
  // Odd setting first, then even. Settings that were never filled give "@-1 @-1": empty marker
  // texts and column -1.
  std::string PageFinds() const {
    return tables.odd_page_find.marker_text.str() + "@" +
           std::to_string(tables.odd_page_find.column) + " " +
           tables.even_page_find.marker_text.str() + "@" +
           std::to_string(tables.even_page_find.column);
  }
  // Puts the values in the order of the file's first line, so an expectation reads like that line.
  // The counts are those the loader accepted, not those the bytes asked for.
  std::string Header() const {
    return std::to_string(tables.chapter_count) + "/" + std::to_string(tables.keyword_count) + "/" +
           std::to_string(current_line.value()) + "/" + std::to_string(colors.viewer_foreground) +
           "/" + std::to_string(colors.viewer_background) + "/" +
           std::to_string(colors.viewer_highlight);
  }
  std::string Format() {
    return FormatAnnotations(tables, encoding, current_line, colors, sort_mode);
  }
};

Loaded Parse(std::string_view bytes) {
  Loaded loaded;
  ParseAnnotations(bytes, loaded.encoding, loaded.tables, loaded.current_line, loaded.colors);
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
    // One call more than the line has fields. After "Intro" the position is 6, beyond the 5
    // characters, and after "a/" it is 2, exactly at the end; both must give an empty field
    // instead of reading past the line.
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
  // Leading blanks and a sign are accepted, but a trailing blank as in "10 " spoils the number.
  // 4294967297 is 2^32 + 1, so its low 32 bits give 1, and 2147483648 turns into INT32_MIN. The
  // value of twenty nines does not fit 64 bits and counts as missing.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHeaderLine(c.line), c.numbers) << c.line;
  }
}

// A damaged or hand-edited file: each field out of place falls back on its own.
TEST(ParseAnnotationsTest, ForgivesWhatAHandEditedFileHolds) {
  // The header is compared after loading, so a refused count shows as 0 and a refused colour or
  // line as its start value.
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

TEST(ParseAnnotationsTest, LongTextsOfAUtf8DocumentAreCutOnACharacterBoundary) {
  const std::string long_text = std::string(39, 'a') + "é";  // 41 bytes, é across byte 40
  const std::string bytes = "1/1/1/15/1/14\r\n" + long_text + "/3\r\n" + long_text + "\r\n";
  Loaded utf8;
  utf8.encoding = TextEncoding::kUtf8;
  // Called directly because Parse would use code page 437.
  ParseAnnotations(bytes, utf8.encoding, utf8.tables, utf8.current_line, utf8.colors);
  // Byte 40 is the first half of é, so the cut moves back to 39 bytes and leaves no broken
  // character.
  EXPECT_THAT(utf8.Titles(), ElementsAre(std::string(39, 'a') + "@3"));
  EXPECT_THAT(utf8.Keywords(), ElementsAre(std::string(39, 'a')));
  // In code page 437 every byte is a character of its own.
  const Loaded cp437 = Parse(bytes);
  // Here the cut falls at exactly 40 bytes and keeps the first byte of é.
  EXPECT_THAT(cp437.Titles(), ElementsAre(long_text.substr(0, 40) + "@3"));
  EXPECT_THAT(cp437.Keywords(), ElementsAre(long_text.substr(0, 40)));
}

TEST(LoadAnnotationsTest, AFileThatCannotBeReadGivesEmptyTablesAndLineOne) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "dir.ard");
  dir.Write("file", "x");
  // A link whose target is missing cannot be opened. The directory can be, but it is turned down
  // because it is not an ordinary file.
  std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.ard");
  dir.Write("locked.ard", "3/0/9/4/4/4\r\n");
  std::filesystem::permissions(dir.path() / "locked.ard", std::filesystem::perms::none);
  std::vector<std::string> names = {"missing.ard", "dir.ard", "file/x.ard", "dangling.ard"};
  // Permission bits do not stop root, who would load 3 chapter stops and the colours 4/4/4, so the
  // name only joins the list when access is really refused.
  if (access((dir.path() / "locked.ard").c_str(), R_OK) != 0) {  // root reads it anyway
    names.push_back("locked.ard");
  }
  for (const std::string& name : names) {
    Loaded loaded;
    // Values from an earlier document, which must not survive a failed load: the line has to
    // become 1 and the tables and page-find settings empty.
    loaded.current_line = 77_line;
    loaded.tables.chapter_count = 4;
    loaded.tables.odd_page_find = {"stale", 3};
    LoadAnnotations((dir.path() / name).string(), loaded.encoding, loaded.tables,
                    loaded.current_line, loaded.colors);
    EXPECT_EQ(loaded.Header(), "0/0/1/15/1/14") << name;
    EXPECT_EQ(loaded.PageFinds(), "@-1 @-1") << name;
  }
}

TEST(LoadAnnotationsTest, ReadsTheFileAndLeavesAMissingCurrentLineAlone) {
  testing::TempDir dir;
  dir.Write("a.ard", "1/0\r\nHeart/9\r\n");
  Loaded loaded;
  loaded.current_line = 33_line;
  LoadAnnotations((dir.path() / "a.ard").string(), loaded.encoding, loaded.tables,
                  loaded.current_line, loaded.colors);
  EXPECT_EQ(loaded.Header(), "1/0/33/15/1/14");
  EXPECT_THAT(loaded.Titles(), ElementsAre("Heart@9"));
}

TEST(BringIntoDocumentTest, KeepsLinesInsideAndBringsLaterOnesToTheLast) {
  EXPECT_EQ(BringIntoDocument(0_line, 10), 0_line);
  EXPECT_EQ(BringIntoDocument(10_line, 10), 10_line);
  EXPECT_EQ(BringIntoDocument(11_line, 10), 10_line);
  EXPECT_EQ(BringIntoDocument(100000_line, 40000), 40000_line);
  EXPECT_EQ(BringIntoDocument(5_line, 0), 1_line);
}

class SaveAnnotationsTest : public ::testing::Test {
 protected:
  // Returns the bytes now on disk for comparison with literal files. The save also changes the
  // reader passed in: its tables take on the sorted file form and any merged entries, and its base
  // becomes what was written.
  std::string Save(Loaded& loaded) {
    EXPECT_TRUE(SaveAnnotations({}, file_, loaded.encoding, loaded.tables, loaded.current_line,
                                loaded.colors, loaded.sort_mode, loaded.base));
    return dir_.Read("a.ard");
  }
  // Keeps the returned base with the reader, since a later Save needs it to tell whether somebody
  // else has saved in between.
  Loaded Load(const std::string& file_name) {
    Loaded loaded;
    loaded.base = LoadAnnotations(file_name, loaded.encoding, loaded.tables, loaded.current_line,
                                  loaded.colors);
    return loaded;
  }
  Loaded Load() { return Load(file_); }

  // Must stay declared before file_, whose initialiser uses it: members are initialised in the
  // order of their declaration.
  testing::TempDir dir_;
  std::string file_ = (dir_.path() / "a.ard").string();
};

TEST_F(SaveAnnotationsTest, NoFileAtStartWritesThreeLines) {
  Loaded loaded = Load();
  EXPECT_EQ(Save(loaded), "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n");
  loaded.current_line = 250_line;
  // The second save finds the version the first one left in base, so it writes without merging and
  // only the line changes.
  EXPECT_EQ(Save(loaded), "0/0/250/15/1/14\r\n/-1\r\n/-1\r\n");
}

TEST_F(SaveAnnotationsTest, WritesSlashesAsBlanksExceptInKeywords) {
  Loaded loaded;
  loaded.sort_mode = ChapterSortMode::ByTitle;
  loaded.tables.chapter_count = 3;
  loaded.tables.chapters[1] = {"Heart/Lungs", 10000_line};
  loaded.tables.chapters[2] = {"Allergies", 1450_line};
  loaded.tables.chapters[3] = {"/Zinc/", 4294967295_line};
  loaded.tables.keyword_count = 2;
  loaded.tables.keywords[1] = "/";
  loaded.tables.keywords[2] = "and/or";
  loaded.tables.odd_page_find = {"Page/", 70};
  loaded.tables.even_page_find = {"", 0};
  loaded.current_line = 1450_line;
  std::string bytes = Save(loaded);
  // Stops come out by line although they were entered out of order and sort_mode said ByTitle. A
  // keyword takes a whole line with no field after it, so its "/" can stay, while "/Zinc/" becomes
  // " Zinc ".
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
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \x1a escape.
  loaded.tables.chapters[1] = {
      "a\x1a"
      "b\rc\nd",
      5_line};
  loaded.tables.keyword_count = 1;
  loaded.tables.keywords[1] = "k\x1a";
  loaded.tables.odd_page_find = {"\r", 2};
  EXPECT_EQ(Save(loaded), "1/1/1/15/1/14\r\na b c d/5\r\nk \r\n /2\r\n/-1\r\n");
  EXPECT_THAT(Load().Titles(), ElementsAre("a b c d@5"));
}

// The file does not say its encoding: the document's decides the keywords' order, folded in UTF-8
// (é with É, after z), by bytes with a..z folded in code page 437. The bytes stay as typed.
TEST_F(SaveAnnotationsTest, KeywordsSortInTheDocumentsEncoding) {
  // The bytes of É are C3 89 and those of é are C3 A9, so by bytes Étage comes before éclair. With
  // É folded to é the second letters decide, and "c" comes before "t".
  struct Case {
    TextEncoding encoding;
    std::vector<std::string> order;
  } cases[] = {
      {TextEncoding::kUtf8, {"apple", "Zebra", "éclair", "Étage", "中文"}},
      {TextEncoding::kCp437, {"apple", "Zebra", "Étage", "éclair", "中文"}},
  };
  const std::string typed =
      "0/5/1/15/1/14\r\n中文\r\néclair\r\nZebra\r\nÉtage\r\napple\r\n/-1\r\n/-1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order[2]);
    // Written again for each encoding, since the save below replaces the unsorted file with a
    // sorted one.
    dir_.Write("a.ard", typed);
    Loaded loaded;
    loaded.encoding = c.encoding;
    loaded.base =
        LoadAnnotations(file_, c.encoding, loaded.tables, loaded.current_line, loaded.colors);
    EXPECT_EQ(loaded.Keywords(), c.order);
    std::string expected = "0/5/1/15/1/14\r\n";
    for (const std::string& word : c.order) {
      expected += word + "\r\n";
    }
    EXPECT_EQ(Save(loaded), expected + "/-1\r\n/-1\r\n");
  }
}

TEST_F(SaveAnnotationsTest, EqualKeysKeepTheirPlacesFromRunToRun) {
  Loaded loaded;
  loaded.tables.chapter_count = 3;
  // Three stops on one line and three keywords that differ only in case leave the sort free to
  // reorder them. The test does not fix which order results, only that the first save's bytes come
  // back on every round.
  loaded.tables.chapters[1] = {"One", 5_line};
  loaded.tables.chapters[2] = {"Two", 5_line};
  loaded.tables.chapters[3] = {"Three", 5_line};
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
  EXPECT_EQ(back.tables.chapters[kMaxChapters].line, 500000_line);
  EXPECT_THAT(back.Keywords(), ElementsAreArray(words));
  EXPECT_EQ(Save(back), expected);
}

TEST_F(SaveAnnotationsTest, CurrentLinesBeyondSixteenBitsComeBack) {
  for (LineNumber line : {40000_line, 100000_line}) {
    // In the second round the file of the first is still there and this reader has no version, so
    // the save merges. The current line must still be the reader's own.
    Loaded loaded;
    loaded.current_line = line;
    EXPECT_EQ(Save(loaded), "0/0/" + std::to_string(line.value()) + "/15/1/14\r\n/-1\r\n/-1\r\n");
    EXPECT_EQ(Load().current_line, line);
  }
}

TEST_F(SaveAnnotationsTest, MonochromeColoursComeBackInFull) {
  Loaded loaded;
  // All three differ from the start values 15/1/14, so the checks after loading can only pass if
  // the fields were read. The background 0 must not be taken for a missing field.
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
    // A fresh reader for each fault, so nothing from one attempt reaches the next.
    Loaded loaded;
    DocumentFiles files;
    files.faults = faults;
    EXPECT_FALSE(SaveAnnotations(files, file_, loaded.encoding, loaded.tables, loaded.current_line,
                                 loaded.colors, loaded.sort_mode, loaded.base));
    EXPECT_EQ(dir_.Read("a.ard"), "old");
  }
  std::filesystem::create_directory(dir_.path() / "dir.ard");
  Loaded loaded;
  EXPECT_FALSE(SaveAnnotations({}, (dir_.path() / "dir.ard").string(), loaded.encoding,
                               loaded.tables, loaded.current_line, loaded.colors, loaded.sort_mode,
                               loaded.base));
  EXPECT_FALSE(SaveAnnotations({}, (dir_.path() / "no" / "a.ard").string(), loaded.encoding,
                               loaded.tables, loaded.current_line, loaded.colors, loaded.sort_mode,
                               loaded.base));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "dir.ard"));
  // Only a.ard and dir.ard may remain: a failed save must not leave a half-made file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

// Two readers of one document, each saving what it read and added, one after the other.
class TwoReadersTest : public SaveAnnotationsTest {
 protected:
  // Both readers load this file before either saves, so they share one base. Entries found in it
  // but missing on one side were removed there, and entries not found in it were added.
  TwoReadersTest() {
    dir_.Write("a.ard", "2/2/1/15/1/14\r\nIntro/1\r\nHeart/50\r\nliver\r\nzinc\r\n/-1\r\n/-1\r\n");
  }
};

TEST_F(TwoReadersTest, BothReadersAdditionsAreKeptAndEqualOnesOnce) {
  Loaded a = Load();
  Loaded b = Load();
  a.AddChapter("Lungs", 80_line);
  a.AddChapter("Both", 60_line);
  a.AddKeyword("iron");
  b.AddChapter("Kidney", 70_line);
  b.AddChapter("Both", 60_line);
  // Same title on another line: a stop is only a duplicate when title and line both match, so this
  // one is kept beside Both@60.
  b.AddChapter("Both", 61_line);
  b.AddKeyword("iron");
  b.AddKeyword("Iron");
  for (Loaded* reader : {&a, &b}) {
    reader->AddChapter("Heart/Lungs", 90_line);  // equal as the file holds it: "Heart Lungs"
  }
  // The first save finds the file as it was loaded and simply writes. The second finds another
  // file under the name and merges.
  Save(a);
  Save(b);
  Loaded back = Load();
  EXPECT_THAT(back.Titles(), ElementsAre("Intro@1", "Heart@50", "Both@60", "Both@61", "Kidney@70",
                                         "Lungs@80", "Heart Lungs@90"));
  // "iron" and "Iron" are two keywords to the merge but equal to the sort, so their order is left
  // open.
  EXPECT_THAT(back.Keywords(), UnorderedElementsAre("iron", "Iron", "liver", "zinc"));
}

TEST_F(TwoReadersTest, WhatOneReaderRemovedStaysRemoved) {
  Loaded a = Load();
  Loaded b = Load();
  b.RemoveChapter("Heart");
  b.RemoveKeyword("zinc");
  Save(b);
  a.AddChapter("Lungs", 80_line);
  Save(a);
  Loaded back = Load();
  // Reader a still holds Heart and zinc when it saves. Both are in its base but gone from the
  // file, so the merge takes them as removed and not as additions of a.
  EXPECT_THAT(back.Titles(), ElementsAre("Intro@1", "Lungs@80"));
  EXPECT_THAT(back.Keywords(), ElementsAre("liver"));
}

// What came in with a save is what the next save of the same reader starts from: removing it
// then removes it for good.
TEST_F(TwoReadersTest, ASecondSaveStartsFromWhatTheFirstWrote) {
  Loaded a = Load();
  Loaded b = Load();
  b.AddChapter("Kidney", 70_line);
  Save(b);
  Save(a);
  // Save merges into the caller's own tables, so a now holds Kidney without having loaded it.
  EXPECT_THAT(a.Titles(), ElementsAre("Intro@1", "Heart@50", "Kidney@70"));
  a.RemoveChapter("Kidney");
  // The file is still the one a wrote, so there is no merge that could bring Kidney back.
  Save(a);
  EXPECT_THAT(Load().Titles(), ElementsAre("Intro@1", "Heart@50"));
}

TEST_F(TwoReadersTest, TheLastSaverKeepsItsPositionColoursAndPageFinds) {
  Loaded a = Load();
  Loaded b = Load();
  b.current_line = 300_line;
  b.colors = {7, 0, 15};
  b.tables.odd_page_find = {"Page", 70};
  Save(b);
  a.current_line = 12_line;
  a.colors = {2, 3, 4};
  a.tables.even_page_find = {"- ", 3};
  // These values are taken whole from the last saver, not field by field: the odd setting of b is
  // gone although a never set one.
  EXPECT_EQ(Save(a), "2/2/12/2/3/4\r\nIntro/1\r\nHeart/50\r\nliver\r\nzinc\r\n/-1\r\n- /3\r\n");
}

// Waits until some process waits for a lock on the file (Linux lists the waiters in /proc/locks
// with "->"). Gives up after a while, as where /proc is missing: the test then still runs, only
// without knowing the saver came first.
void WaitForLockWaiter(const std::string& file_name) {
  struct stat status {};
  ASSERT_EQ(stat(file_name.c_str(), &status), 0);
  // A line in /proc/locks names the file as major:minor:inode followed by a blank. With the colon
  // and the blank around it, inode 123 does not match 1234 or 5123.
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A save that waited for another to finish must merge with the file that save put in place,
// not with the one it found under the name and waited on.
TEST_F(TwoReadersTest, ASaveThatWaitedMergesWithTheFileThatReplacedTheLockedOne) {
  Loaded a = Load();
  a.AddChapter("Lungs", 80_line);
  // A flock lock belongs to the open file, not to the process, so holding it here blocks the
  // descriptor the saver thread opens for itself.
  const int locked = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(locked, LOCK_EX), 0);
  std::thread saver([&] { Save(a); });
  // Has to run before the rename, because it looks up the inode under the name and the saver waits
  // on the old file.
  WaitForLockWaiter(file_);
  dir_.Write("other.ard", "1/2/1/15/1/14\r\nKidney/70\r\nliver\r\nzinc\r\n/-1\r\n/-1\r\n");
  std::filesystem::rename(dir_.path() / "other.ard", file_);
  // Closing releases the lock only after the new file has the name. The saver then gets its lock,
  // sees another inode under the name and starts over with the new file.
  close(locked);
  saver.join();
  // Intro and Heart were in a's base but are missing from the new file, so they count as removed.
  // Had the save merged with the locked file, both would still be here and Kidney would not.
  EXPECT_THAT(Load().Titles(), ElementsAre("Kidney@70", "Lungs@80"));
}

// A merge would take the equal entries once: a file nobody saved over since it was read or
// written is written as before.
TEST_F(SaveAnnotationsTest, AFileUnchangedSinceReadingIsSavedAsBefore) {
  Loaded first;
  first.current_line = 9_line;
  // A title and a keyword occur twice on purpose: a merge would drop one of each, so the copies
  // show whether one took place.
  for (const char* title : {"Two", "One", "One"}) {
    first.AddChapter(title, 5_line);
  }
  for (const char* word : {"apple", "Apple", "apple"}) {
    first.AddKeyword(word);
  }
  first.tables.odd_page_find = {"P", 1};
  const std::string bytes = Save(first);
  Loaded a = Load();
  EXPECT_EQ(Save(a), bytes);
  Save(a);  // from what the first save wrote
  EXPECT_THAT(Load().Keywords(), UnorderedElementsAre("apple", "Apple", "apple"));
}

TEST_F(SaveAnnotationsTest, AFileThatAppearedSinceReadingIsMerged) {
  // The garbage row gives its length, 14, because the bytes contain zeros that would end a plain
  // literal. Its first line has no valid counts, so it adds nothing.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> titles;
    std::vector<std::string> keywords;
  } cases[] = {
      {"another reader's",
       "1/1/1/15/1/14\r\nKidney/70\r\nzinc\r\nPage/4\r\n/-1\r\n",
       {"Kidney@70", "Lungs@80"},
       {"iron", "zinc"}},
      {"empty", "", {"Lungs@80"}, {"iron"}},
      {"garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\xff/\r\n\x1a",
                   14),
       {"Lungs@80"},
       {"iron"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file_);
    // Loading while no file exists leaves the base without a version and with empty tables, so
    // everything in the file written next counts as another reader's addition.
    Loaded a = Load();
    dir_.Write("a.ard", c.bytes);
    a.AddChapter("Lungs", 80_line);
    a.AddKeyword("iron");
    a.current_line = 5_line;
    Save(a);
    Loaded back = Load();
    EXPECT_THAT(back.Titles(), ElementsAreArray(c.titles)) << c.what;
    EXPECT_THAT(back.Keywords(), ElementsAreArray(c.keywords)) << c.what;
    EXPECT_EQ(back.current_line, 5_line) << c.what;
    EXPECT_EQ(back.PageFinds(), "@-1 @-1") << c.what;
  }
}

// The annotations may be read from one of two places and saved to the other. What the other
// held before the file read is simply replaced; what another reader saved there since is merged.
TEST_F(SaveAnnotationsTest, TheOtherPlaceIsMergedOnlyWhenSavedSinceReading) {
  // The age is subtracted from the time of the file that was read: one hour makes a.ard older,
  // minus one hour makes it newer. In the newer case Kept is in the base but not in a.ard, so the
  // merge drops it and only Kidney remains.
  struct Case {
    const char* what;
    std::filesystem::file_time_type::duration age;
    std::vector<std::string> titles;
  } cases[] = {
      {"older", std::chrono::hours(1), {"Kept@5"}},
      {"saved since", -std::chrono::hours(1), {"Kidney@70"}},
  };
  const std::string read = (dir_.path() / "read.ard").string();
  dir_.Write("read.ard", "1/0/1/15/1/14\r\nKept/5\r\n/-1\r\n/-1\r\n");
  for (const Case& c : cases) {
    dir_.Write("a.ard", "1/0/1/15/1/14\r\nKidney/70\r\n/-1\r\n/-1\r\n");
    std::filesystem::last_write_time(file_, std::filesystem::last_write_time(read) - c.age);
    Loaded a = Load(read);
    Save(a);
    EXPECT_THAT(Load().Titles(), ElementsAreArray(c.titles)) << c.what;
  }
}

// Mutated and random files, the same ones on every run: loading returns with everything in range,
// and what it gives is saved, loaded and saved again to the same bytes.
TEST(ParseAnnotationsTest, AnyBytesLoadAndSaveStably) {
  std::mt19937 random(4141);
  // Gives 0 to n - 1, so n must not be 0; the calls that depend on the size of bytes add 1 because
  // edits can empty it.
  auto draw = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string many = "60/60/1/15/1/14\r\n";
  for (int k = 0; k < 60; ++k) {
    // 7919 leaves 19 when divided by 100, so the lines run 0, 19, 38 and so on: 60 different
    // values, out of order, which gives the sort real work.
    many += "Chapter " + std::to_string(k) + "/" + std::to_string(k * 7919 % 100) + "\r\n";
  }
  for (int k = 0; k < 60; ++k) {
    // k % 20 is even just when k is, so these are 20 different words, each occurring three times.
    many += (k % 2 == 0 ? "key " : "KEY ") + std::to_string(k % 20) + "\r\n";
  }
  many += "Page/70\r\n/-1\r\n";
  // The third seed gathers edge cases: LF line ends, titles equal but for case on one line, texts
  // beyond their limits, a column of 32768, one more than fits, and no line for the even pages.
  const std::vector<std::string> seeds = {
      "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n",
      "3/2/1450/15/1/14\r\nAllergies/1450\r\nHeart Lungs/10000\r\nIntro/12\r\nand/or\r\n"
      "liver\r\nPage/70\r\n- /3\r\n",
      "4/3/100000/0/0/0\n" + std::string(45, 'T') + "/7\nA/7\na/7\nB/x/3\n" + std::string(90, 'k') +
          "\nApple\napple\n" + std::string(74, 'n') + "/32768\n",
      many,
  };
  // Characters that mean something to the parser, drawn more often than plain random bytes so that
  // mutated files keep some structure. The literal is split because the 0 would otherwise extend
  // the \x1a escape.
  const std::string interesting =
      "/\r\n\x1a"
      "0123456789-+ $aA";
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    // Every fourth round builds up to 399 bytes from nothing; the others apply one to eight edits
    // to a seed.
    if (round % 4 == 3) {
      for (std::size_t n = draw(400); n > 0; --n) {
        bytes +=
            draw(3) == 0 ? static_cast<char>(draw(256)) : interesting[draw(interesting.size())];
      }
    } else {
      bytes = seeds[draw(seeds.size())];
      for (std::size_t edits = 1 + draw(8); edits > 0; --edits) {
        // May equal the size, meaning the end. Inserting and erasing there is allowed, but
        // overwriting is not, hence the check in case 1.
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
            // substr makes a copy first, so the text can be inserted into itself. Repeated pieces
            // shift later lines into other sections.
            bytes.insert(at, bytes.substr(draw(bytes.size() + 1), draw(200)));
            break;
          default:
            // Draws 0 to 599, so some counts lie above the limit of 500 and are refused. Without
            // any "/" the whole text is replaced by the number.
            bytes.replace(0, bytes.find('/'), std::to_string(draw(600)));  // a new chapter count
            break;
        }
      }
    }
    // Stops at the first failure; since the generator starts from a fixed value, the round number
    // is enough to find the same bytes again.
    ASSERT_EQ(CheckAnnotationBytes(bytes), "") << "round " << round;
  }
}

}  // namespace
}  // namespace velmorax
