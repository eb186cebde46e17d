/*
 * Builds a menu bar and opens it over a drawn page for the pull-down tests.
 */
#include "testing/menu_fixture.h"

namespace velmorax::testing {

MenuTest::MenuTest(const std::string& text, int bar_column)
    : fixture_(text), bar_column_(bar_column) {
  InitDefaults(choices_);
  bar_.kind = MenuKind::kBar;
  bar_.left = bar_column;
  bar_.window.y1 = 1;
}

void MenuTest::OpenBarOverAPage() {
  console_.SetAttr(0x1F);
  console_.ClearWindow();
  console_.Write("the page under the menus");
  console_.RestoreStartupAttr();
  // Copied before the bar is drawn, so page_ holds the page alone.
  page_ = console_.screen();
  InitMenu(bar_);
  OpenMenuBar(ui_, bar_);
  bar_.left = bar_column_;
}

}  // namespace velmorax::testing
