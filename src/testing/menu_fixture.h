#pragma once

#include <gtest/gtest.h>

#include <string>

#include "annotations/annotation_tables.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/console.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax::testing {

// What a pull-down runs over in its test: a document, a scripted terminal with its console and
// UI kit, the reader's view and choices as start-up leaves them, the annotation tables, and a
// menu bar on row 1 whose highlighted entry starts at bar_column.
class MenuTest : public ::testing::Test {
 protected:
  MenuTest(const std::string& text, int bar_column);

  // Draws a page, keeps it in page_ and opens the menu bar over it, the entry at bar_column
  // highlighted: where a pull-down opens from and what it must leave as it found.
  void OpenBarOverAPage();

  FixtureDocument fixture_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  ReaderView view_;
  ReaderChoices choices_;
  Annotations notes_;
  MenuBox bar_;
  Screen page_{25};

 private:
  int bar_column_;
};

}  // namespace velmorax::testing
