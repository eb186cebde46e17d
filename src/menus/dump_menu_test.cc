/*
 * Scripted keys take the Dump pull-down through its questions, and the checks read what reached
 * the file, what stood on the screen and whether the bar closes. The answers are queued before Run
 * in the order the menu asks: item, file or printer, name, what to do with an existing file, then
 * a line range. files_ carries the faults and the names a dump has to refuse. For the printer, a
 * shell script named lp is put first on PATH. The last test writes lines without the menu, to
 * check the bytes of UTF-8 text.
 */
#include "menus/dump_menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/document_names.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/menu_fixture.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

using testing::FixtureDocument;
using testing::NumberedLines;
using Point = FileFaults::Point;

// "Line first" to "Line last" as a dump writes them.
std::string Dumped(int first, int last) {
  std::string bytes;
  for (int n = first; n <= last; ++n) {
    bytes += "Line " + std::to_string(n) + "\r\n";
  }
  return bytes;
}

// The Dump pull-down hangs from the bar entry at column 61.
constexpr int kDumpEntryColumn = 61;

class DumpMenuTest : public testing::MenuTest {
 protected:
  DumpMenuTest() : MenuTest(NumberedLines(200), kDumpEntryColumn) { OpenBarOverAPage(); }

  // The name typed for the dump file, and its bytes.
  std::string Name(std::string_view file = "out.txt") const {
    return (fixture_.dir().path() / file).string();
  }
  std::string Output(std::string_view file = "out.txt") const { return fixture_.dir().Read(file); }
  // Keys that dump the item with the hot key to the file, answering the question about an
  // existing file with how (when not 0).
  void ScriptToFile(char item, std::string_view file = "out.txt", char how = 0) {
    // The question about an existing file comes only when the file is there. Leaving how out then,
    // or giving it for a new file, shifts the later keys by one question.
    terminal_.Type(std::string(1, item) + "F" + Name(file) + "\r");
    if (how != 0) {
      terminal_.Type(std::string(1, how));
    }
  }
  void Run(LineNumber current) { Run(current, fixture_.document()); }
  void Run(LineNumber current, const Document& document) {
    view_.current_line = current;
    close_menu_bar_ = false;
    close_menu_bar_ =
        DumpMenu(ui_, view_, choices_.chapter_sort_mode, notes_, document, files_, bar_);
  }
  // Whether the text stood on the prompt row of some frame.
  bool Shown(std::string_view text) const {
    for (const ScriptedTerminal::Frame& frame : terminal_.frames()) {
      if (frame.screen.RowUtf8(13).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  DocumentFiles files_;  // its faults reach the dump's file
  bool close_menu_bar_ = false;
};

TEST_F(DumpMenuTest, ScreenWritesTextRowsAndOneLinesFromTheCurrentLine) {
  view_.screen_offset = 5;  // changes nothing
  ScriptToFile('S');
  Run(100_line);
  // text_rows is 23 on this screen, and the range runs from 100 to 100 + 23 with both ends
  // written.
  EXPECT_EQ(Output(), Dumped(100, 123));  // 24 lines at 25 rows
  EXPECT_TRUE(close_menu_bar_);
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(terminal_.frames().at(0).screen.RowUtf8(3, kDumpEntryColumn + 2, kDumpEntryColumn + 8),
            "Screen ");
}

TEST_F(DumpMenuTest, ScreenNearTheEndWritesTheLinesPastItAsFetchLineGivesThem) {
  FixtureDocument tail(NumberedLines(10) + "no line end");
  terminal_.Type("SF" + Name() + "\r");
  Run(5_line, tail.document());
  std::string expected = Dumped(5, 10) + "no line end\r\n";
  for (int n = 12; n <= 28; ++n) {
    expected += "\r\n";
  }
  EXPECT_EQ(Output(), expected);
}

TEST_F(DumpMenuTest, ChapterRunsToTheLineBeforeTheNextLaterStopOrToTheEnd) {
  struct Case {
    LineNumber current;
    std::string expected;
  } cases[] = {
      {60_line, Dumped(50, 119)},  // two stops at 50 count as one chapter
      {50_line, Dumped(50, 119)},   {49_line, Dumped(10, 49)},
      {120_line, Dumped(120, 200)},  // the last chapter
      {200_line, Dumped(120, 200)},
  };
  for (const Case& c : cases) {
    notes_ = {};
    // Title order puts the stops at 120, 50, 10, 50. Finding the chapter needs them by line, 10,
    // 50, 50, 120, and the checks below find the table and the mode left that way.
    for (auto [line, title] :
         {std::pair{120_line, "A"}, {50_line, "B"}, {10_line, "C"}, {50_line, "D"}}) {
      AddChapter(notes_, line, title);
    }
    choices_.chapter_sort_mode = ChapterSortMode::ByTitle;  // the stops above are in title order
    ScriptToFile('C', "out.txt", FileExists(Name()) ? 'O' : 0);
    Run(c.current);
    EXPECT_EQ(Output(), c.expected) << c.current;
    EXPECT_TRUE(close_menu_bar_);
    EXPECT_EQ(choices_.chapter_sort_mode, ChapterSortMode::ByLine);
    EXPECT_EQ(notes_.chapters[1].line, 10_line);
    EXPECT_EQ(notes_.chapters[4].line, 120_line);
  }
}

TEST_F(DumpMenuTest, ChapterWithoutAStopAtOrBeforeTheLineWritesNothingAndStaysOpen) {
  AddChapter(notes_, 20_line, "LATER");
  fixture_.dir().Write("out.txt", "old\r\n");
  fixture_.dir().Write("kept.txt", "kept\r\n\x1a");
  // The destination is opened before the chapter is looked up, so O has already emptied the first
  // file and A has cut the 0x1A from the second when no chapter is found. The menu stays open,
  // which lets one run take both.
  ScriptToFile('C', "out.txt", 'O');
  ScriptToFile('C', "kept.txt", 'A');
  terminal_.Type("\x1b");
  Run(19_line);
  EXPECT_EQ(Output(), "");                    // emptied
  EXPECT_EQ(Output("kept.txt"), "kept\r\n");  // only the mark cut
  EXPECT_FALSE(close_menu_bar_);
  notes_ = {};
  ScriptToFile('C', "none.txt");
  terminal_.Type("\x1b");
  Run(19_line);
  EXPECT_EQ(Output("none.txt"), "");
  EXPECT_TRUE(std::filesystem::exists(Name("none.txt")));
}

TEST_F(DumpMenuTest, LinesTakesARangeAndFallsBackToLineOne) {
  struct Case {
    const char* first;
    const char* last;  // not asked when null
    std::string expected;
  } cases[] = {
      {"20", "25", Dumped(20, 25)},   {"10", "999", Dumped(10, 200)}, {"50", "10", Dumped(1, 1)},
      {"7", "7", Dumped(7, 7)},       {"0", "5", Dumped(1, 1)},       {"5", "0", Dumped(1, 1)},
      {"abc", nullptr, Dumped(1, 1)}, {"5", "x", Dumped(1, 1)},       {"300", "400", Dumped(1, 1)},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal;
    Console console(terminal);
    UiKit ui(console);
    terminal.Type(c.first).Type("\r");
    if (c.last != nullptr) {
      terminal.Type(c.last).Type("\r");
    }
    const LineRange range = AskLineRange(ui, fixture_.document().line_count());
    EXPECT_EQ(terminal.keys_left(), 0u) << c.first;
    std::filesystem::remove(Name());
    OutputFile output;
    ASSERT_TRUE(output.Open(Name(), OutputFile::Mode::kOverwrite));
    WorkRunner work(ui);
    ASSERT_TRUE(WriteLines(work, fixture_.document(), range, output) && output.Close());
    EXPECT_EQ(Output(), c.expected) << c.first << ".." << (c.last ? c.last : "");
  }
  // The whole run through the hot key.
  ScriptToFile('L', "out.txt", 'O');
  terminal_.Type("50\r10\r");
  Run(100_line);
  EXPECT_EQ(Output(), Dumped(1, 1));
  EXPECT_TRUE(close_menu_bar_);
}

TEST_F(DumpMenuTest, AnExistingFileIsAppendedToAfterItsEndMarkOrOverwritten) {
  fixture_.dir().Write("out.txt", "old\r\n\x1a");
  ScriptToFile('S', "out.txt", 'a');
  Run(1_line);
  EXPECT_EQ(Output(), "old\r\n" + Dumped(1, 24));
  ScriptToFile('S', "out.txt", 'A');
  Run(2_line);
  EXPECT_EQ(Output(), "old\r\n" + Dumped(1, 24) + Dumped(2, 25));
  ScriptToFile('S', "out.txt", 'o');
  Run(3_line);
  EXPECT_EQ(Output(), Dumped(3, 26));
  EXPECT_TRUE(Shown("Append or Overwrite existing file? A/O: "));
}

TEST_F(DumpMenuTest, AnyOtherAnswerForAnExistingFileCancelsBackToTheBar) {
  fixture_.dir().Write("out.txt", "old");
  ScriptToFile('S', "out.txt", 'x');
  Run(1_line);
  ScriptToFile('S', "out.txt");
  // No Esc is queued, as the cancel leaves the menu by itself. Z must still be waiting afterwards,
  // and AskKey at the end picks it up.
  terminal_.Press(scan::kLeft).Type("Z");  // Left answers no, and acts on nothing after
  Run(1_line);
  EXPECT_EQ(Output(), "old");
  EXPECT_FALSE(close_menu_bar_);
  EXPECT_EQ(console_.screen(), page_);
  EXPECT_EQ(AskKey(ui_, "Next"), Plain('Z'));
}

TEST_F(DumpMenuTest, AFullDiskIsReportedAndTheBytesWrittenStay) {
  files_.faults.byte_limit = 30;
  ScriptToFile('S');
  terminal_.Type(" ");  // closes the error box
  Run(1_line);
  EXPECT_EQ(Output(), Dumped(1, 24).substr(0, 30));
  EXPECT_TRUE(Shown("Could not write file!"));
  EXPECT_EQ(terminal_.bells(), 1);
  EXPECT_TRUE(close_menu_bar_);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(DumpMenuTest, ADestinationThatCannotBeOpenedIsReportedAndTheMenuStaysOpen) {
  // The blank after the Enter closes the error box. The menu then waits for another item, so a
  // second dump and the final Esc fit in one run.
  terminal_.Type("SF" + Name("missing/out.txt") + "\r ");
  terminal_.Type("SF\r \x1b");  // an empty name
  Run(1_line);
  EXPECT_EQ(terminal_.bells(), 2);
  EXPECT_TRUE(Shown("Could not open file!"));
  EXPECT_FALSE(close_menu_bar_);
  files_.faults.fail_at = Point::kCreate;
  ScriptToFile('S');
  terminal_.Type(" \x1b");
  Run(1_line);
  EXPECT_EQ(terminal_.bells(), 3);
  EXPECT_FALSE(std::filesystem::exists(Name()));
}

TEST_F(DumpMenuTest, TheDocumentItsCompanionsAndPipesAreNeverWrittenTo) {
  const std::filesystem::path dir = fixture_.dir().path();
  // Some of these names have no file behind them, such as GUIDE.ARD: they have to be refused by
  // name, before a dump could create them.
  files_ = {fixture_.name(),
            Name("GUIDE.ARD"),
            fixture_.index_name(),
            Name("store/GUIDE-1.ARD"),
            Name("store/GUIDE-1.ARI"),
            Name("store/GUIDE-1.anchors"),
            {}};
  const std::string document = fixture_.dir().Read("GUIDE.TXT");
  const std::string index = fixture_.dir().Read("GUIDE.ARI");
  ASSERT_EQ(mkfifo(Name("pipe").c_str(), 0600), 0);
  // The link, like the path through sub below, leads to the document under another name, so
  // comparing the typed text would not be enough.
  std::filesystem::create_symlink(fixture_.name(), dir / "link");
  std::filesystem::create_directory(dir / "store");
  struct Case {
    std::string name;
    std::string answer;  // to the question about an existing file
  } cases[] = {
      {fixture_.name(), "O"},
      {Name("link"), "A"},
      {Name("sub/../GUIDE.TXT"), "O"},
      {Name("GUIDE.ARD"), ""},
      {fixture_.index_name(), "O"},
      {Name("store/GUIDE-1.ARD"), ""},
      {Name("store/GUIDE-1.anchors"), ""},
      {Name("pipe"), ""},
  };
  std::filesystem::create_directory(dir / "sub");
  for (const Case& c : cases) {
    terminal_.Type("SF" + c.name + "\r" + c.answer + " ");
  }
  terminal_.Type("\x1b");
  Run(1_line);
  // A refusal rings once and keeps the menu open. One bell for each of the eight names shows that
  // none was cancelled or written; a cancel would have left the menu with the later keys unread.
  EXPECT_EQ(terminal_.bells(), static_cast<int>(std::size(cases)));
  EXPECT_FALSE(close_menu_bar_);
  EXPECT_EQ(fixture_.dir().Read("GUIDE.TXT"), document);
  EXPECT_EQ(fixture_.dir().Read("GUIDE.ARI"), index);
  EXPECT_FALSE(std::filesystem::exists(Name("GUIDE.ARD")));
  EXPECT_FALSE(std::filesystem::exists(Name("store/GUIDE-1.ARD")));
  EXPECT_EQ(std::filesystem::status(Name("pipe")).type(), std::filesystem::file_type::fifo);
}

TEST_F(DumpMenuTest, AKeyStopsALinesDumpAndWhatWasWrittenStays) {
  ScriptToFile('L');
  // The x arrives while the dump works, when no question is there to take it. A stopped dump
  // counts as written, so no error box follows and no key is queued for one.
  terminal_.Type("1\r200\r").TypeWhileBusy("x");
  Run(1_line);
  EXPECT_TRUE(close_menu_bar_);
  EXPECT_EQ(Output(), "");  // the key was there before the first line
  EXPECT_EQ(terminal_.bells(), 0);
  EXPECT_EQ(terminal_.keys_left(), 0u);  // the stopping key is taken
}

TEST_F(DumpMenuTest, ANameStartingWithTildeIsInTheHomeDirectory) {
  const testing::ScopedEnv home("HOME", fixture_.dir().path().string());
  terminal_.Type("SF~/home.txt\r");
  Run(1_line);
  EXPECT_EQ(Output("home.txt"), Dumped(1, 24));
}

TEST_F(DumpMenuTest, AFileNameIsTypedInTheLocalesEncodingWhateverTheDocuments) {
  const testing::ScopedEnv home("HOME", fixture_.dir().path().string());
  // Names are typed in UTF-8 while the document is in code page 437, so ChooseDestination has to
  // switch the typing for the name and put it back.
  terminal_.set_names_utf8(true);
  terminal_.Type("SF~/").TypeUtf8("é.txt").Type("\r");
  Run(1_line);
  EXPECT_EQ(Output("é.txt"), Dumped(1, 24));
  EXPECT_FALSE(console_.typing_utf8());  // the code-page-437 document's typing again
}

TEST_F(DumpMenuTest, ThePrinterIsThePrintSpooler) {
  testing::TempDir bin;
  const std::string printed = (bin.path() / "printed").string();
  // exec lets cat take the shell's place and copy its input to the file. The redirection empties
  // the file first, so a later print isn't joined to an earlier one.
  bin.Write("lp", "#!/bin/sh\nexec cat > '" + printed + "'\n");
  std::filesystem::permissions(bin.path() / "lp", std::filesystem::perms::owner_all);
  const char* old = getenv("PATH");
  // The old PATH stays behind bin because the script needs cat. The new value is put together
  // before the variable changes, while old still points to valid text. getenv gives null when PATH
  // is unset.
  const testing::ScopedEnv path("PATH", bin.path().string() + ":" + (old == nullptr ? "" : old));
  terminal_.Type("SP ");  // P, then a key for the printer notice
  Run(100_line);
  EXPECT_EQ(bin.Read("printed"), Dumped(100, 123));
  EXPECT_TRUE(Shown("Please turn on printer"));
  EXPECT_TRUE(close_menu_bar_);
  // Esc, and a typed "Lpt1", are the printer as well.
  terminal_.Type("L\x1b 7\r9\r");
  Run(1_line);
  EXPECT_EQ(bin.Read("printed"), Dumped(7, 9));
  terminal_.Type("LFLpt1\r 3\r3\r");
  Run(1_line);
  EXPECT_EQ(bin.Read("printed"), Dumped(3, 3));
}

TEST_F(DumpMenuTest, AStopEndsASpoolerThatNeverReadsAndIsNoFailure) {
  testing::TempDir bin;
  // Never reads; says so if it was let end by itself.
  bin.Write("lp", "#!/bin/sh\nsleep 5\necho itself > \"$(dirname \"$0\")/ended\"\n");
  std::filesystem::permissions(bin.path() / "lp", std::filesystem::perms::owner_all);
  const char* old = getenv("PATH");
  const testing::ScopedEnv path("PATH", bin.path().string() + ":" + (old == nullptr ? "" : old));
  terminal_.Type("LP 1\r200\r").TypeWhileBusy("x");
  Run(1_line);
  EXPECT_EQ(bin.Read("ended"), "");  // ended by SIGTERM, not waited for
  // For a stopped output DumpMenuItems passes over a failed Close, so no error box appears.
  EXPECT_EQ(terminal_.bells(), 0);
  EXPECT_TRUE(close_menu_bar_);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(DumpMenuTest, APrinterWithoutASpoolerCannotBeOpened) {
  testing::TempDir empty;
  const testing::ScopedEnv path("PATH", empty.path().string());
  // The first blank answers the notice and the second the error: the notice is shown even though
  // the printer could not be opened, because OpenDestination reports the failure after it.
  terminal_.Type("SP  \x1b");
  Run(100_line);
  EXPECT_TRUE(Shown("Please turn on printer"));
  EXPECT_TRUE(Shown("Could not open file!"));
  EXPECT_FALSE(close_menu_bar_);
}

// A UTF-8 dump copies the document's bytes of whole lines: a long line past its 79th column, a
// wide character past the row's end, marks with their base, broken bytes as they are.
TEST(Utf8DumpTest, LinesAreCopiedWhole) {
  testing::ScopedEnv forced(kEncodingVariable, "utf-8");
  std::string accented;
  for (int i = 0; i < 100; ++i) {
    accented += "\xc3\xa9";
  }
  // The x's fill columns 1 to 78 and the wide character takes 79 and 80, so a cut after column 79
  // would fall inside it.
  const std::string wide_end = std::string(78, 'x') + "\xe4\xb8\xad|";
  const std::string short_lines = "e\xcc\x81 \xf0\x9f\x98\x80\tbad \xff\r\n";
  FixtureDocument fixture(short_lines + accented + "\r\n" + wide_end + "\r\n");
  ScriptedTerminal terminal;
  Console console(terminal);
  UiKit ui(console);
  const std::string name = (fixture.dir().path() / "out.txt").string();
  OutputFile output;
  ASSERT_TRUE(output.Open(name, OutputFile::Mode::kOverwrite));
  WorkRunner work(ui);
  ASSERT_TRUE(WriteLines(work, fixture.document(), {1_line, 3_line}, output) && output.Close());
  EXPECT_EQ(fixture.dir().Read("out.txt"), short_lines + accented + "\r\n" + wide_end + "\r\n");
}

}  // namespace
}  // namespace velmorax
