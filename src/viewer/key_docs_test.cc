// The viewer's keys are bound in one table, each pull-down's items in another; the help box, the
// README and the manual page list them. These tests hold the texts to the tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menus/chapter_menu.h"
#include "menus/dump_menu.h"
#include "menus/find_menu.h"
#include "menus/go_menu.h"
#include "menus/keyword_menu.h"
#include "menus/make_menu.h"
#include "menus/mark_menu.h"
#include "menus/screen_menu.h"
#include "platform/console.h"
#include "platform/scripted_terminal.h"
#include "testing/menu_fixture.h"
#include "ui/ui_kit.h"
#include "viewer/info_boxes.h"
#include "viewer/key_loop.h"

namespace velmorax {
namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(VELMORAX_SOURCE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The part of text from the line starting with begin up to the next line starting with end.
std::string Section(const std::string& text, const std::string& begin, const std::string& end) {
  const std::size_t from = text.find("\n" + begin);
  EXPECT_NE(from, std::string::npos) << begin;
  const std::size_t to = text.find("\n" + end, from + 1);
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The rows of the README's table of viewer keys, each as its first two cells: the keys, and
// the characters that share their codes.
struct Row {
  std::vector<std::string> keys;
  std::string also;
};

// The rows of the README's key table under the heading.
std::vector<Row> ReadmeKeyRows(const std::string& heading) {
  std::vector<Row> rows;
  std::istringstream lines(Section(ReadSource("README.md"), heading, "###"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| ") || line.starts_with("| Key ")) {
      continue;
    }
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(2));
    for (std::string cell; std::getline(parts, cell, '|');) {
      cells.push_back(cell);
    }
    Row row;
    std::istringstream keys(cells.at(0));
    for (std::string key; std::getline(keys, key, ',');) {
      key.erase(0, key.find_first_not_of(" `"));
      key.erase(key.find_last_not_of(" `") + 1);
      row.keys.push_back(key);
    }
    row.also = cells.size() > 2 ? cells.at(1) : "";
    rows.push_back(row);
  }
  return rows;
}

// The names a binding's scan code also has as a typed character: the character itself (H for
// Up), or Ctrl with its letter (Ctrl-Q for Alt-W). Digits scroll before the table is asked.
std::vector<std::string> SharedNames(const KeyBinding& binding) {
  const std::uint8_t code = binding.code;
  if (binding.forms != kEitherForm) {
    return {};  // a binding of the one form leaves the other to its own meaning
  }
  if (binding.name == "Esc" || binding.name.starts_with("Ctrl-L") || (code >= '0' && code <= '9')) {
    return {};  // plain keys themselves, and digits
  }
  if (code < 0x20) {
    return {"Ctrl-" + std::string(1, static_cast<char>(code + 0x40))};
  }
  return {"`" + std::string(1, static_cast<char>(code)) + "`"};
}

// The row of the README's table that names the key, or null.
const Row* RowNaming(const std::vector<Row>& rows, std::string_view name) {
  const Row* named = nullptr;
  for (const Row& r : rows) {
    if (std::find(r.keys.begin(), r.keys.end(), name) != r.keys.end()) {
      named = &r;
    }
  }
  return named;
}

TEST(KeyDocsTest, TheReadmeListsEveryBindingWithTheCharactersThatShareItsCode) {
  const std::vector<Row> rows = ReadmeKeyRows("### Keys of the viewer");
  const std::vector<Row> less_rows = ReadmeKeyRows("### Keys for readers used to less");
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(less_rows.empty());
  for (const KeyBinding& binding : ViewerKeyTable()) {
    if ((binding.forms & kLessChar) != 0) {
      EXPECT_TRUE(RowNaming(less_rows, binding.name) != nullptr ||
                  (binding.forms & kPartsChar) != 0)
          << binding.name << " is not in the README's table of the keys of less";
    }
    if ((binding.forms & kEitherForm) == 0) {
      continue;
    }
    const Row* row = RowNaming(rows, binding.name);
    ASSERT_NE(row, nullptr) << binding.name << " is not in the README's table";
    for (const std::string& shared : SharedNames(binding)) {
      const std::string keys_and_also = row->also + " " + ::testing::PrintToString(row->keys);
      EXPECT_NE(keys_and_also.find(shared), std::string::npos)
          << binding.name << " shares its code with " << shared;
    }
  }
}

TEST(KeyDocsTest, TheManualPageNamesEveryBindingOfEachKeySet) {
  const std::string page = ReadSource("docs/velmorax.1");
  std::string keys = Section(page, ".SH KEYS", ".SS Keys of less");
  std::string less_keys = Section(page, ".SS Keys of less", ".SH ");
  for (std::string* text : {&keys, &less_keys}) {
    for (std::size_t at; (at = text->find("\\-")) != std::string::npos;) {
      text->replace(at, 2, "-");
    }
  }
  for (const KeyBinding& binding : ViewerKeyTable()) {
    const std::string name(binding.name);
    if ((binding.forms & kEitherForm) != 0) {
      EXPECT_NE(keys.find(name), std::string::npos) << name;
    }
    if ((binding.forms & kLessChar) != 0) {
      // As the name of an item: .B j, or one of the names of .BR.
      EXPECT_TRUE(less_keys.find(".B " + name + "\n") != std::string::npos ||
                  less_keys.find(".BR " + name + " ") != std::string::npos ||
                  less_keys.find("\" " + name + "\n") != std::string::npos)
          << name;
    }
  }
}

TEST(KeyDocsTest, TheHelpBoxNamesEveryFunctionKeyAndTheQuit) {
  ScriptedTerminal terminal;
  terminal.Type(" ");
  Console console(terminal);
  UiKit ui(console);
  ShowHelp(ui);
  std::string shown;
  for (int row = 1; row <= terminal.frames().back().screen.rows(); ++row) {
    shown += terminal.frames().back().screen.RowUtf8(row) + "\n";
  }
  for (const KeyBinding& binding : ViewerKeyTable()) {
    if (binding.name.size() == 2 && binding.name[0] == 'F') {
      EXPECT_NE(shown.find(std::string(binding.name) + ":"), std::string::npos) << binding.name;
    }
  }
  EXPECT_NE(shown.find("Alt-X:"), std::string::npos);
}

// The first word of each item but the separators: the word that carries the hot letter.
std::vector<std::string> FirstWords(const std::vector<PullDownItem>& items) {
  std::vector<std::string> words;
  for (const PullDownItem& item : items) {
    if (item.act) {
      words.push_back(item.label.substr(0, item.label.find(' ')));
    }
  }
  return words;
}

using MenuWords = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The pull-downs of the menu bar in its order, each with the first words of its items.
class MenuDocsTest : public testing::MenuTest {
 protected:
  MenuDocsTest() : MenuTest(testing::NumberedLines(3), 1) { InitMenu(menu_); }

  MenuWords PullDowns() {
    const Document& document = fixture_.document();
    return {
        {"Go", FirstWords(GoMenuItems(ui_, view_, choices_, notes_, document))},
        {"Chapter", FirstWords(ChapterMenuItems(ui_, view_, choices_, notes_, document, menu_))},
        {"Keyword", FirstWords(KeywordMenuItems(ui_, view_, choices_, notes_, document, menu_))},
        {"Mark", FirstWords(MarkMenuItems(ui_, view_, notes_.bookmarks, document, menu_))},
        {"Find", FirstWords(FindMenuItems(ui_, view_, choices_, document, "text"))},
        {"Screen", FirstWords(ScreenMenuItems(ui_, view_, choices_.colors, menu_))},
        {"Dump",
         FirstWords(DumpMenuItems(ui_, view_, choices_.chapter_sort_mode, notes_, document, {}))},
    };
  }
  std::vector<std::string> MakeWords() {
    return FirstWords(
        MakeChaptersItems(ui_, choices_.chapter_sort_mode, notes_, fixture_.document()));
  }

  MenuBox menu_;
};

// Splits a line into its words, quotes of the manual page's macros dropped.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream parts(line);
  for (std::string word; parts >> word;) {
    word.erase(0, word.find_first_not_of('"'));
    word.erase(word.find_last_not_of('"') + 1);
    if (!word.empty()) {
      words.push_back(word);
    }
  }
  return words;
}

TEST_F(MenuDocsTest, TheReadmeListsEveryItemOfEveryPullDownInOrder) {
  MenuWords readme;
  std::istringstream lines(Section(ReadSource("README.md"), "### Menus", "###"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream parts(line);
    for (std::string cell; std::getline(parts, cell, '|');) {
      cells.push_back(cell);
    }
    if (cells.size() < 3 || !line.starts_with("| ") || line.starts_with("| Menu ") ||
        line.starts_with("|---")) {
      continue;
    }
    const std::vector<std::string> menu = Words(cells[1]);
    const std::vector<std::string> item = Words(cells[2]);
    if (item.empty()) {
      continue;  // Inf opens no pull-down
    }
    if (readme.empty() || readme.back().first != menu.at(0)) {
      readme.emplace_back(menu.at(0), std::vector<std::string>{});
    }
    readme.back().second.push_back(item[0]);
  }
  EXPECT_EQ(readme, PullDowns());
}

TEST_F(MenuDocsTest, TheManualPageListsEveryItemOfEveryPullDownInOrder) {
  const std::string page = ReadSource("docs/velmorax.1");
  const std::vector<std::string> make = MakeWords();
  for (auto [menu, expected] : PullDowns()) {
    // The Make menu's items stand after Make.
    if (const auto at = std::find(expected.begin(), expected.end(), "Make"); at != expected.end()) {
      expected.insert(at + 1, make.begin(), make.end());
    }
    std::vector<std::string> listed;
    std::istringstream lines(Section(page, ".SS " + menu + "\n", ".S"));
    for (std::string line; std::getline(lines, line);) {
      if (line == ".TP" && std::getline(lines, line)) {
        listed.push_back(Words(line).at(1));
      }
    }
    EXPECT_EQ(listed, expected) << menu;
  }
}

}  // namespace
}  // namespace velmorax
