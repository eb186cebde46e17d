/*
 * Fills in what the member initialisers leave open: the default choices and the bar's place.
 */
#include "testing/menu_fixture.h"

namespace velmorax::testing {

MenuTest::MenuTest(const std::string& text, int bar_column) : fixture_(text) {
  InitDefaults(choices_);
  bar_.kind = MenuKind::kBar;
  bar_.left = bar_column;
  bar_.window.y1 = 1;
}

}  // namespace velmorax::testing
