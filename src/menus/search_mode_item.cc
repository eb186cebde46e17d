/*
 * Builds a menu item whose text is fixed when made, so it must be rebuilt after its action changes
 * the mode.
 */
#include "menus/search_mode_item.h"

#include "search/search_engine.h"

namespace velmorax {

PullDownItem SearchModeItem(ReaderChoices& choices) {
  return {"Search " + choices.search_mode_names[NameIndex(choices.search_mode)].str(),
          AndThen([&choices] { CycleSearchMode(choices.search_mode); })};
}

}  // namespace velmorax
