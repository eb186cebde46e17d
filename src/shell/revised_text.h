#pragma once

#include <string>

#include "shell/program.h"
#include "viewer/key_loop.h"

namespace velmorax {

// A document that changes while it is read, or between two runs: its lines are followed as it
// grows, and its annotations follow its text when it is revised.

// At start-up, once the annotations are loaded and before the options apply: when the anchors
// kept for the document were taken from another text than the one opened, moves the anchored
// annotations to where their text is now. Returns the box's text, empty for nothing to say.
std::string FollowRevisedText(Program& p);

// Takes the anchors of the annotations as they stand in the text now open.
void RememberAnchors(Program& p);

// The key loop's watch over the program's document: a document that grew shows its new lines;
// one rewritten is read again (indexed behind the progress box), its annotations and the view
// following its text, with a box saying how many moved. A document that cannot be read again
// stays as it was read.
class DocumentFollower : public DocumentWatch {
 public:
  explicit DocumentFollower(Program& p) : p_(p) {}
  bool Follow(ReaderView& view, FollowScope scope) const override;

 private:
  Program& p_;
};

// Before the annotations are saved at exit: one more look at the document, and an index that
// grew in memory written in place of the old one.
void TakeLastLook(Program& p);
// After the annotations were saved: their anchors, in the store. A failure is not said: the
// annotations are the reader's work, the anchors only follow it.
void KeepAnchors(Program& p);

}  // namespace velmorax
