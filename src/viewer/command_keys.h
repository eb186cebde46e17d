#pragma once

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/program_state.h"
#include "ui/ui_kit.h"
#include "viewer/key_loop.h"

namespace velmorax {

// The viewer's direct commands over the program's tables: help, the chapter, keyword and
// bookmark lists, text find and its repeat, the next chapter stop, a stop added without
// questions, bookmarks set and jumped to.
class ViewerCommandKeys : public CommandKeys {
 public:
  ViewerCommandKeys(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document)
      : ui_(ui), state_(state), notes_(notes), document_(document) {}

  CommandResult Run(ViewerCommand command, int number, LineNumber& current) const override;

 private:
  // The next stop below current in line order; false when there is none.
  bool NextChapter(LineNumber& current) const;
  void AddChapterHere(LineNumber current) const;

  UiKit& ui_;
  ProgramState& state_;
  Annotations& notes_;
  const Document& document_;
};

}  // namespace velmorax
