#include "shell/revised_text.h"

#include <sys/stat.h>

#include <utility>

#include "annotations/anchors.h"
#include "document/companion_store.h"
#include "document/index_record.h"
#include "document/line_index.h"
#include "shell/document_start.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"
#include "viewer/viewer_screen.h"

namespace velmorax {
namespace {

// Moves the anchored annotations to where their text is in the document now open.
std::string Reanchored(Program& p, const AnchorSet& anchors) {
  WorkRunner work(p.ui);
  const ReanchorResult result =
      Reanchor(p.document, anchors, p.annotations, p.state.view.current_line,
               [&work] { return work.ShouldStop(); });
  work.End();  // Ctrl-C and the end signals leave from here
  ComposeChapterMoves(p.annotation_base.moves, result.chapter_moves);
  SortAllChapters(p.annotations, p.state.choices.chapter_sort_mode);
  return ReanchorNotice(result);
}

// The document under its name, indexed and opened in place of the one read; the annotations
// follow its text. False, with the text read still open, when it cannot be.
bool ReadAgain(Program& p) {
  Document& document = p.document;
  // A file that another took the name of still holds the text read: the freshest anchors.
  if (TakeFingerprint(document.document_fd()) == document.fingerprint()) {
    RememberAnchors(p);
  }
  // Only an ordinary file takes the place of the text read: a pipe put there would never end.
  struct stat st {};
  if (stat(p.located.document_name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  if (st.st_size > kMaxDocumentSize) {
    ReportError(p.ui, "Text file is too large (2 GiB or more)!");
    return false;
  }
  Document fresh;
  OpenDocument reopened{p.located, 0, false, false};
  PrepareDocument(p.ui, reopened, fresh);
  if (!reopened.document_ready) {
    return false;  // the box said so
  }
  document = std::move(fresh);
  OpenDocument& open = p.state.open;
  open.files = reopened.files;
  open.line_count = document.line_count();
  open.index_rebuilt = open.index_rebuilt || reopened.index_rebuilt;
  p.console.set_typing_utf8(document.encoding() == TextEncoding::kUtf8);
  const std::string notice = p.anchors ? Reanchored(p, *p.anchors) : "";
  ReaderView& view = p.state.view;
  view.current_line = BringIntoDocument(view.current_line, open.line_count);
  RememberAnchors(p);
  if (!notice.empty()) {
    FollowScreenSize(p.console, view);
    DrawPage(p.console, view, p.state.choices, open.files.document_name, document);
    ShowNotice(p.ui, notice);
  }
  return true;
}

}  // namespace

std::string FollowRevisedText(Program& p) {
  const DocumentFiles& files = p.state.open.files;
  const std::optional<AnchorSet> kept = LoadAnchors(files.stored_anchor_file_name);
  if (kept) {
    RecordStoreUse(files.stored_anchor_file_name, files.document_name);
  }
  const std::optional<DocumentFingerprint>& now = p.document.fingerprint();
  return kept && now && kept->fingerprint != *now ? Reanchored(p, *kept) : "";
}

void RememberAnchors(Program& p) {
  if (std::optional<AnchorSet> taken =
          TakeAnchors(p.document, p.annotations, p.state.view.current_line, true)) {
    p.anchors = std::move(taken);
  }
}

bool DocumentFollower::Follow(ReaderView& /*view*/, FollowScope scope) const {
  Program& p = p_;
  if (p.located.document_name.empty()) {
    return false;  // standard input is read whole before it is shown
  }
  switch (p.document.FollowChanges()) {
    case DocumentChange::kNone:
      RememberAnchors(p);
      return false;
    case DocumentChange::kGrown:
      p.state.open.line_count = p.document.line_count();
      RememberAnchors(p);
      return true;
    case DocumentChange::kRewritten:
      return scope == FollowScope::kAll && ReadAgain(p);
  }
  return false;
}

void TakeLastLook(Program& p) {
  if (p.located.document_name.empty()) {
    return;
  }
  // A text rewritten since the last look keeps the anchors of the one read.
  if (p.document.FollowChanges() != DocumentChange::kRewritten) {
    RememberAnchors(p);
  }
  const OpenDocument& open = p.state.open;
  const bool index_dropped = p.state.choices.no_save && open.index_rebuilt;
  if (p.document.grown() && !open.files.index_file_name.empty() && !index_dropped) {
    // A failure keeps the old index, which the next start builds again.
    WriteGrownIndex(p.document, open.files);
  }
}

void KeepAnchors(Program& p) {
  const DocumentFiles& files = p.state.open.files;
  // Recorded as a use of the document's store entry, so that they go with it.
  if (p.anchors && !p.located.document_name.empty() &&
      SaveAnchors(files.stored_anchor_file_name, *p.anchors)) {
    RecordStoreUse(files.stored_anchor_file_name, files.document_name);
  }
}

}  // namespace velmorax
