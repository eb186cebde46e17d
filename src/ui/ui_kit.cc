/*
 * Replaces all five colours together; the arguments follow the field order of UiColors.
 */
#include "ui/ui_kit.h"

namespace velmorax {

void SetUiColors(UiKit& ui, Attr bar, Attr box, Attr message, Attr bar_title, Attr highlight) {
  ui.colors = {bar, box, message, bar_title, highlight};
}

}  // namespace velmorax
