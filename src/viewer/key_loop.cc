#include "viewer/key_loop.h"

#include <algorithm>
#include <array>

#include "document/wrapped_rows.h"
#include "platform/keys.h"
#include "ui/cursor.h"
#include "ui/event_loop.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"
#include "viewer/viewer_screen.h"

namespace velmorax {
namespace {

constexpr ViewerKey Command(ViewerCommand command) { return {KeyAction::Command, command}; }

// Scan codes of Alt with a letter.
constexpr std::uint8_t kAltW = scan::AltLetter('W'), kAltQ = scan::AltLetter('Q'),
                       kAltX = scan::AltLetter('X'), kAltC = scan::AltLetter('C'),
                       kAltK = scan::AltLetter('K'), kAltM = scan::AltLetter('M'),
                       kAltF = scan::AltLetter('F'), kAltL = scan::AltLetter('L'),
                       kAltJ = scan::AltLetter('J'), kAltA = scan::AltLetter('A');

// In the order the codes are tested, after the digits.
constexpr auto kKeyTable = std::to_array<KeyBinding>({
    {scan::kPgUp, "PgUp", {KeyAction::PageUp}},
    {scan::kPgDn, "PgDn", {KeyAction::PageDown}},
    {scan::kUp, "Up", {KeyAction::LineUp}},
    {scan::kDown, "Down", {KeyAction::LineDown}},
    {scan::kHome, "Home", {KeyAction::Home}},
    {scan::kCtrlHome, "Ctrl-Home", {KeyAction::Home}},
    {scan::kEnd, "End", {KeyAction::End}},
    {scan::kCtrlEnd, "Ctrl-End", {KeyAction::End}},
    {scan::kRight, "Right", {KeyAction::ViewRight}, KeyOrigin::kExtended},   // M stays free
    {scan::kLeft, "Left", {KeyAction::ViewLeft}, KeyOrigin::kExtended},      // K stays free
    {key::Ctrl('W'), "Ctrl-W", {KeyAction::ToggleWrap}, KeyOrigin::kTyped},  // Alt-I stays free
    {key::kEsc, "Esc", {KeyAction::Menu}},
    {kAltW, "Alt-W", {KeyAction::Quit}},  // also Ctrl-Q
    {kAltX, "Alt-X", {KeyAction::Quit}},
    {kAltQ, "Alt-Q", {KeyAction::ExitWithoutSave}},  // also Ctrl-P
    {scan::F(1), "F1", Command(ViewerCommand::Help)},
    {kAltC, "Alt-C", Command(ViewerCommand::ChapterFind)},
    {scan::F(2), "F2", Command(ViewerCommand::ChapterFind)},
    {kAltK, "Alt-K", Command(ViewerCommand::KeywordFind)},
    {scan::F(3), "F3", Command(ViewerCommand::KeywordFind)},
    {kAltM, "Alt-M", Command(ViewerCommand::BookmarkFind)},
    {scan::F(4), "F4", Command(ViewerCommand::BookmarkFind)},
    {kAltF, "Alt-F", Command(ViewerCommand::FindNewText)},
    {scan::F(5), "F5", Command(ViewerCommand::FindNewText)},
    {kAltL, "Alt-L", Command(ViewerCommand::RepeatFind)},
    {key::Ctrl('L'), "Ctrl-L", Command(ViewerCommand::RepeatFind)},
    {scan::F(6), "F6", Command(ViewerCommand::RepeatFind)},
    {kAltJ, "Alt-J", Command(ViewerCommand::NextChapter)},
    {scan::F(8), "F8", Command(ViewerCommand::NextChapter)},
    {kAltA, "Alt-A", Command(ViewerCommand::AddChapter)},  // also Ctrl-^
    {scan::F(7), "F7", Command(ViewerCommand::AddChapter)},
});

// A notch of the mouse wheel scrolls this many lines.
constexpr int kWheelLines = 3;

constexpr auto kUnixReaderKeys = std::to_array<KeyBinding>({
    {' ', "Space", {KeyAction::PageDown}},
    {'/', "/", Command(ViewerCommand::FindNewText)},
});

// The pause after each line of steady scrolling is kSlowestPauseMs - kPauseStepMs * rate.
constexpr int kSlowestPauseMs = 4500;
constexpr int kPauseStepMs = 450;

// Line numbers are worked out in 64 bits, where the limits near a short document go negative;
// the program's choice there is line 1.
LineNumber AtLeastLineOne(std::int64_t n) {
  return static_cast<LineNumber>(std::max<std::int64_t>(n, 1));
}

}  // namespace

std::span<const KeyBinding> ViewerKeyTable() { return kKeyTable; }

std::span<const KeyBinding> UnixReaderKeys() { return kUnixReaderKeys; }

ViewerKey ClassifyViewerKey(DosKey dos_key) {
  const bool extended = dos_key.ch == 0;
  const std::uint8_t code = extended ? dos_key.scan : dos_key.ch;
  if (!extended && code >= '0' && code <= '9') {
    return {KeyAction::Scroll, ViewerCommand::Help, code - '0'};
  }
  const KeyOrigin origin = extended ? KeyOrigin::kExtended : KeyOrigin::kTyped;
  const auto* binding =
      std::find_if(kKeyTable.begin(), kKeyTable.end(), [code, origin](const KeyBinding& b) {
        return b.code == code && (b.origin == KeyOrigin::kEither || b.origin == origin);
      });
  if (binding != kKeyTable.end()) {
    return binding->key;
  }
  if (code >= scan::ShiftF(1) && code <= scan::ShiftF(10)) {
    return {KeyAction::Command, ViewerCommand::SetBookmark, code - scan::ShiftF(1) + 1};
  }
  if (code >= scan::AltF(1) && code <= scan::AltF(10)) {
    return {KeyAction::Command, ViewerCommand::JumpToBookmark, code - scan::AltF(1) + 1};
  }
  // Codes the table leaves free, with the meaning every reader on Unix gives them; typed only,
  // since Alt-D and Alt-V share them.
  const auto* unix_key = std::find_if(kUnixReaderKeys.begin(), kUnixReaderKeys.end(),
                                      [code](const KeyBinding& b) { return b.code == code; });
  if (!extended && unix_key != kUnixReaderKeys.end()) {
    return unix_key->key;
  }
  return {};
}

CommandResult CommandKeys::Run(ViewerCommand /*command*/, int /*number*/,
                               ReaderView& /*view*/) const {
  return {};
}

bool CommandKeys::RunMenu(ReaderView& /*view*/) const { return false; }

std::optional<DosKey> AutoScroll(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                                 const OpenDocument& open, const Document& document, int rate) {
  WorkRunner work(ui);
  // The layout is looked at again for each line: a resize lays the page out anew.
  for (;;) {
    if (view.wrapped) {
      if (!MoveWrapped(document, open.line_count, view, WrappedMove::kLineDown)) {
        break;
      }
      DrawPage(ui.console, view, choices, open.files.document_name, document);
    } else {
      if (std::int64_t{view.current_line} + view.layout.text_rows >=
          std::int64_t{open.line_count} + ShownScreenOffset(view)) {
        break;
      }
      ++view.current_line;
      ScrollForward(ui.console, view, choices, open.files.document_name, document);
    }
    ui.console.Delay(kSlowestPauseMs - kPauseStepMs * rate);
    if (work.ShouldStop()) {
      break;
    }
  }
  return work.stop_key();
}

namespace {

// The page, moved by the reader's keys and the mouse wheel: the bottom of what is open.
class Viewer : public Component {
 public:
  Viewer(ReaderView& view, const ReaderChoices& choices, const OpenDocument& open,
         const Document& document, const CommandKeys& commands)
      : view_(view), choices_(choices), open_(open), document_(document), commands_(commands) {}

  std::optional<ViewerExit> exit() const { return exit_; }

  void Draw(UiKit& ui) override {
    ui.console.SetAttr(TextAttr(choices_.colors));
    DrawPage(ui.console, view_, choices_, open_.files.document_name, document_);
  }

  Reply OnEvent(UiKit& ui, const Event& event) override {
    // A key that what the event opened read but does not own is acted on next.
    for (std::optional<Event> next = event; next && !exit_;) {
      next = Act(ui, *next);
    }
    return exit_ ? Reply::kClosed : Reply::kHandled;
  }

 private:
  // One line up or down, as far as the document goes.
  // Whether the view is wrapped; if so, it makes the move there, drawn.
  bool MovedWrapped(UiKit& ui, WrappedMove move) {
    if (view_.wrapped && MoveWrapped(document_, open_.line_count, view_, move)) {
      Draw(ui);
    }
    return view_.wrapped;
  }

  void LineUp(UiKit& ui) {
    Console& console = ui.console;
    if (MovedWrapped(ui, WrappedMove::kLineUp)) {
      return;
    }
    if (view_.current_line > 1) {
      --view_.current_line;
      ScrollBack(console, view_, choices_, open_.files.document_name, document_);
    }
  }
  void LineDown(UiKit& ui) {
    Console& console = ui.console;
    if (MovedWrapped(ui, WrappedMove::kLineDown)) {
      return;
    }
    if (view_.current_line <=
        std::int64_t{open_.line_count} - view_.layout.text_rows + ShownScreenOffset(view_)) {
      ++view_.current_line;
      ScrollForward(console, view_, choices_, open_.files.document_name, document_);
    }
  }

  std::optional<Event> Act(UiKit& ui, const Event& event);

  // The loop moves view.current_line itself, so that a hangup between keys saves the line the
  // reader was looking at.
  ReaderView& view_;
  const ReaderChoices& choices_;
  const OpenDocument& open_;
  const Document& document_;
  const CommandKeys& commands_;
  std::optional<ViewerExit> exit_;
};

std::optional<Event> Viewer::Act(UiKit& ui, const Event& event) {
  if (event.kind == Event::Kind::kMouse) {
    const MouseEvent::Action wheel = event.mouse.action;
    for (int i = 0; i < kWheelLines && wheel != MouseEvent::Action::kPress; ++i) {
      wheel == MouseEvent::Action::kWheelUp ? LineUp(ui) : LineDown(ui);
    }
    return std::nullopt;
  }
  LineNumber& c = view_.current_line;
  const std::int64_t lines = open_.line_count;
  const std::int64_t rows = view_.layout.text_rows;
  const std::int64_t offset = ShownScreenOffset(view_);
  const ViewerKey key = ClassifyViewerKey(event.key);
  switch (key.action) {
    case KeyAction::Ignore:
      break;
    case KeyAction::Scroll:
      if (const std::optional<DosKey> stop =
              AutoScroll(ui, view_, choices_, open_, document_, key.number)) {
        return Event::Key(*stop);
      }
      break;
    case KeyAction::PageUp:
      if (MovedWrapped(ui, WrappedMove::kPageUp)) {
        break;
      }
      c = c >= rows ? static_cast<LineNumber>(c - rows) : 0;
      Draw(ui);
      break;
    case KeyAction::PageDown:
      if (MovedWrapped(ui, WrappedMove::kPageDown)) {
        break;
      }
      c = c <= lines - 2 * rows + offset ? static_cast<LineNumber>(c + rows)
                                         : AtLeastLineOne(lines - rows);
      Draw(ui);
      break;
    case KeyAction::LineUp:
      LineUp(ui);
      break;
    case KeyAction::LineDown:
      LineDown(ui);
      break;
    case KeyAction::Home:
      if (MovedWrapped(ui, WrappedMove::kHome)) {
        break;
      }
      c = 1;
      Draw(ui);
      break;
    case KeyAction::End:
      if (MovedWrapped(ui, WrappedMove::kEnd)) {
        break;
      }
      c = AtLeastLineOne(lines - rows + offset);
      Draw(ui);
      break;
    case KeyAction::ViewRight:
      if (!view_.wrapped && PageGoesOnRight(view_, document_)) {
        view_.first_column += SideStep(view_.layout);
        Draw(ui);
      }
      break;
    case KeyAction::ViewLeft:
      if (view_.first_column > 0) {
        view_.first_column = std::max<std::int64_t>(view_.first_column - SideStep(view_.layout), 0);
        Draw(ui);
      }
      break;
    case KeyAction::ToggleWrap:
      view_.wrapped = !view_.wrapped;
      view_.first_column = 0;
      view_.row_line = 0;
      Draw(ui);
      break;
    case KeyAction::Menu:
      if (commands_.RunMenu(view_)) {
        Draw(ui);
      } else {
        exit_ = ViewerExit::kMenu;
      }
      break;
    case KeyAction::Quit:
      exit_ = ViewerExit::kQuit;
      break;
    case KeyAction::ExitWithoutSave:
      if (AskYes(ui, "Exit without save? Y/N")) {
        exit_ = ViewerExit::kQuitWithoutSave;
      }
      break;
    case KeyAction::Command: {
      const CommandResult result = commands_.Run(key.command, key.number, view_);
      if (result.redraw) {
        Draw(ui);
      }
      if (result.next_key) {
        return Event::Key(*result.next_key);
      }
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

ViewerExit ViewerKeyLoop(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                         const OpenDocument& open, const Document& document,
                         const CommandKeys& commands) {
  HideCursor(ui.console);
  Viewer viewer(view, choices, open, document, commands);
  const OpenComponent shown(ui, viewer);
  viewer.Draw(ui);
  RunEvents(ui, viewer);
  return *viewer.exit();
}

}  // namespace velmorax
