#pragma once

#include <optional>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "ui/ui_kit.h"
#include "viewer/key_loop.h"

namespace velmorax {

// The viewer's direct commands over the program's tables: help, the chapter, keyword and
// bookmark lists, text find and its repeat, the next chapter stop, a stop added without
// questions, bookmarks set and jumped to.
class ViewerCommandKeys : public CommandKeys {
 public:
  ViewerCommandKeys(UiKit& ui, ReaderChoices& choices, Annotations& notes, const Document& document)
      : ui_(ui), choices_(choices), notes_(notes), document_(document) {}

  CommandResult Run(ViewerCommand command, int number, ReaderView& view) const override;

 private:
  // The next stop below current in line order, when there is one.
  std::optional<LineNumber> NextChapter(LineNumber current) const;
  void AddChapterHere(LineNumber current) const;

  UiKit& ui_;
  ReaderChoices& choices_;
  Annotations& notes_;
  const Document& document_;
};

}  // namespace velmorax
