#include "viewer/key_loop.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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
    {scan::kRight, "Right", {KeyAction::ViewRight}, kExtendedKey},    // M stays free
    {scan::kLeft, "Left", {KeyAction::ViewLeft}, kExtendedKey},       // K stays free
    {key::Ctrl('W'), "Ctrl-W", {KeyAction::ToggleWrap}, kEveryChar},  // Alt-I stays free
    {key::kEsc, "Esc", {KeyAction::Menu}, kEitherForm | kLessChar},
    {kAltW, "Alt-W", {KeyAction::Quit}},  // also Ctrl-Q
    {kAltX, "Alt-X", {KeyAction::Quit}},
    {kAltQ, "Alt-Q", {KeyAction::ExitWithoutSave}},                  // also Ctrl-P
    {key::Ctrl('R'), "Ctrl-R", {KeyAction::ReadAgain}, kEveryChar},  // Alt-E stays free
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
    // Typed characters that the Parts' codes leave free (Alt-D and Alt-V share them), with the
    // meaning every Unix reader gives them.
    {' ', "Space", {KeyAction::PageDown}, kEveryChar},
    {'/', "/", Command(ViewerCommand::FindNewText), kPartsChar},
    // The keys of less, which alone of the typed characters act in its key set.
    {'q', "q", {KeyAction::Quit}, kLessChar},
    {'j', "j", {KeyAction::LineDown}, kLessChar},
    {'k', "k", {KeyAction::LineUp}, kLessChar},
    {'f', "f", {KeyAction::PageDown}, kLessChar},
    {'b', "b", {KeyAction::PageUp}, kLessChar},
    {'g', "g", {KeyAction::Home}, kLessChar},
    {'G', "G", {KeyAction::LastLine}, kLessChar},
    {'/', "/", Command(ViewerCommand::FindTextDown), kLessChar},
    {'?', "?", Command(ViewerCommand::FindTextUp), kLessChar},
    {'n', "n", Command(ViewerCommand::RepeatFind), kLessChar},
    {'N', "N", Command(ViewerCommand::RepeatFindOtherWay), kLessChar},
});

// A notch of the mouse wheel scrolls this many lines.
constexpr int kWheelLines = 3;

// The pause after each line of steady scrolling is kSlowestPauseMs - kPauseStepMs * rate.
constexpr int kSlowestPauseMs = 4500;
// Rate 0 waits 4500 ms and rate 9 waits 4500 - 4050 = 450 ms, so for a digit the pause stays above
// zero.
constexpr int kPauseStepMs = 450;

// Line numbers are worked out in 64 bits, where the limits near a short document go negative;
// the program's choice there is line 1.
LineNumber AtLeastLineOne(std::int64_t n) {
  return LineNumber{static_cast<std::uint32_t>(std::max<std::int64_t>(n, 1))};
}

}  // namespace

std::span<const KeyBinding> ViewerKeyTable() { return kKeyTable; }

ViewerKey ClassifyViewerKey(DosKey dos_key, KeySet keys) {
  const bool extended = dos_key.ch == 0;
  const std::uint8_t code = extended ? dos_key.scan : dos_key.ch;
  if (!extended && code >= '0' && code <= '9') {
    return {KeyAction::Scroll, ViewerCommand::Help, code - '0'};
  }
  const std::uint8_t form = extended                ? kExtendedKey
                            : keys == KeySet::kLess ? kLessChar
                                                    : kPartsChar;
  const auto* binding = std::find_if(
      kKeyTable.begin(), kKeyTable.end(),
      [code, form](const KeyBinding& b) { return b.code == code && (b.forms & form) != 0; });
  if (binding != kKeyTable.end()) {
    return binding->key;
  }
  if (form == kLessChar) {
    return {};
  }
  if (code >= scan::ShiftF(1) && code <= scan::ShiftF(10)) {
    return {KeyAction::Command, ViewerCommand::SetBookmark, code - scan::ShiftF(1) + 1};
  }
  if (code >= scan::AltF(1) && code <= scan::AltF(10)) {
    return {KeyAction::Command, ViewerCommand::JumpToBookmark, code - scan::AltF(1) + 1};
  }
  return {};
}

KeySet KeySetFromEnvironment() {
  const char* value = std::getenv("VELMORAX_KEYS");
  return value != nullptr && std::string_view(value) == "less" ? KeySet::kLess : KeySet::kParts;
}

// The fallback for a loop with no commands behind it: the key does nothing and the default result
// comes back.
CommandResult CommandKeys::Run(ViewerCommand /*command*/, int /*number*/,
                               ReaderView& /*view*/) const {
  return {};
}

bool CommandKeys::RunMenu(ReaderView& /*view*/) const { return false; }

bool DocumentWatch::Follow(ReaderView& /*view*/, FollowScope /*scope*/) const { return false; }

std::optional<DosKey> AutoScroll(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                                 const OpenDocument& open, const Document& document, int rate,
                                 const DocumentWatch& watch) {
  WorkRunner work(ui);
  // The layout is looked at again for each line: a resize lays the page out anew. At the
  // position of End (the last line in the bottom row) the scrolling goes on once the document
  // has grown.
  const auto before_end = [&] {
    return std::int64_t{view.current_line.value()} + view.layout.text_rows <
           std::int64_t{open.line_count} + ShownScreenOffset(view);
  };
  const auto more = [&] {
    if (view.wrapped) {
      return MoveWrapped(document, open.line_count, view, WrappedMove::kLineDown) ||
             (watch.Follow(view, FollowScope::kAll) &&
              MoveWrapped(document, open.line_count, view, WrappedMove::kLineDown));
    }
    if (before_end()) {
      return true;
    }
    if (!watch.Follow(view, FollowScope::kAll)) {
      return false;
    }
    FollowScreenSize(ui.console, view);
    DrawPage(ui.console, view, choices, open.files.document_name, document);
    return before_end();
  };
  while (more()) {
    if (view.wrapped) {
      DrawPage(ui.console, view, choices, open.files.document_name, document);
    } else {
      ++view.current_line;
      ScrollForward(ui.console, view, choices, open.files.document_name, document);
    }
    ui.console.Delay(kSlowestPauseMs - kPauseStepMs * rate);
    if (work.ShouldStop()) {
      break;
    }
  }
  work.End();
  return work.stop_key();
}

namespace {

// The page, moved by the reader's keys and the mouse wheel: the bottom of what is open.
class Viewer : public Component {
 public:
  Viewer(ReaderView& view, const ReaderChoices& choices, const OpenDocument& open,
         const Document& document, const CommandKeys& commands, const DocumentWatch& watch)
      : view_(view),
        choices_(choices),
        open_(open),
        document_(document),
        commands_(commands),
        watch_(watch) {}

  std::optional<ViewerExit> exit() const { return exit_; }

  void Draw(UiKit& ui) override {
    ui.console.SetAttr(TextAttr(choices_.colors));
    // The screen may have changed its size while something else read the events.
    FollowScreenSize(ui.console, view_);
    DrawPage(ui.console, view_, choices_, open_.files.document_name, document_);
  }

  Reply OnEvent(UiKit& ui, const Event& event) override {
    if (event.kind == Event::Kind::kMouse && event.mouse.action == MouseEvent::Action::kPress) {
      return Reply::kNotMine;  // a click means nothing on the page
    }
    // A key that what the event opened read but does not own is acted on next.
    for (std::optional<Event> next = event; next && !exit_;) {
      next = Act(ui, *next);
    }
    // A hit is marked until the view moves away from where the find put it.
    if (HighlightedText(view_).empty()) {
      view_.hit.reset();
    }
    return exit_ ? Reply::kClosed : Reply::kHandled;
  }

 private:
  // Whether the view is wrapped; if so, it makes the move there, drawn.
  bool MovedWrapped(UiKit& ui, WrappedMove move) {
    if (view_.wrapped && MoveWrapped(document_, open_.line_count, view_, move)) {
      Draw(ui);
    }
    return view_.wrapped;
  }

  // One line up or down, as far as the document goes.
  void LineUp(UiKit& ui) {
    if (MovedWrapped(ui, WrappedMove::kLineUp)) {
      return;
    }
    if (view_.current_line > kFirstLine) {
      --view_.current_line;
      ScrollBack(ui.console, view_, choices_, open_.files.document_name, document_);
    }
  }
  // At the last line, only once the document has grown.
  void LineDown(UiKit& ui) {
    if (view_.wrapped) {
      if (!MoveWrapped(document_, open_.line_count, view_, WrappedMove::kLineDown) &&
          !(watch_.Follow(view_, FollowScope::kAll) &&
            MoveWrapped(document_, open_.line_count, view_, WrappedMove::kLineDown))) {
        return;
      }
      Draw(ui);
      return;
    }
    const auto before_end = [&] {
      return view_.current_line.value() <=
             std::int64_t{open_.line_count} - view_.layout.text_rows + ShownScreenOffset(view_);
    };
    if (!before_end()) {
      if (!watch_.Follow(view_, FollowScope::kAll)) {
        return;
      }
      Draw(ui);
      if (!before_end()) {
        return;
      }
    }
    ++view_.current_line;
    ScrollForward(ui.console, view_, choices_, open_.files.document_name, document_);
  }

  std::optional<Event> Act(UiKit& ui, const Event& event);

  // The loop moves view.current_line itself, so that a hangup between keys saves the line the
  // reader was looking at.
  ReaderView& view_;
  const ReaderChoices& choices_;
  const OpenDocument& open_;
  const Document& document_;
  const CommandKeys& commands_;
  const DocumentWatch& watch_;
  std::optional<ViewerExit> exit_;
};

std::optional<Event> Viewer::Act(UiKit& ui, const Event& event) {
  if (event.kind == Event::Kind::kMouse) {
    for (int i = 0; i < kWheelLines; ++i) {
      event.mouse.action == MouseEvent::Action::kWheelUp ? LineUp(ui) : LineDown(ui);
    }
    return std::nullopt;
  }
  LineNumber& c = view_.current_line;
  // Changes as the document grows or is read again.
  const auto lines = [this] { return std::int64_t{open_.line_count}; };
  const std::int64_t rows = view_.layout.text_rows;
  const auto page = static_cast<LineCount>(rows);
  const std::int64_t offset = ShownScreenOffset(view_);
  const ViewerKey key = ClassifyViewerKey(event.key, choices_.keys);
  switch (key.action) {
    case KeyAction::Ignore:
      break;
    case KeyAction::Scroll:
      if (const std::optional<DosKey> stop =
              AutoScroll(ui, view_, choices_, open_, document_, key.number, watch_)) {
        return Event::Key(*stop);
      }
      break;
    case KeyAction::PageUp:
      if (MovedWrapped(ui, WrappedMove::kPageUp)) {
        break;
      }
      c = c.value() >= rows ? c - page : kNoLine;
      Draw(ui);
      break;
    case KeyAction::PageDown:
      if (MovedWrapped(ui, WrappedMove::kPageDown)) {
        break;
      }
      c = c.value() <= lines() - 2 * rows + offset ? c + page : AtLeastLineOne(lines() - rows);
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
      c = kFirstLine;
      Draw(ui);
      break;
    case KeyAction::End:
      watch_.Follow(view_, FollowScope::kAll);
      if (MovedWrapped(ui, WrappedMove::kEnd)) {
        break;
      }
      c = AtLeastLineOne(lines() - rows + offset);
      Draw(ui);
      break;
    case KeyAction::ReadAgain:
      watch_.Follow(view_, FollowScope::kAll);
      Draw(ui);
      break;
    case KeyAction::LastLine:
      watch_.Follow(view_, FollowScope::kAll);
      if (MovedWrapped(ui, WrappedMove::kEnd)) {
        break;
      }
      c = AtLeastLineOne(lines() - rows + 1 + offset);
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
      view_.row_line = kNoLine;
      Draw(ui);
      break;
    case KeyAction::Menu:
      watch_.Follow(view_, FollowScope::kGrowth);  // the menus reach lines added since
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
      if (key.command == ViewerCommand::FindNewText || key.command == ViewerCommand::RepeatFind ||
          key.command == ViewerCommand::KeywordFind) {
        watch_.Follow(view_, FollowScope::kGrowth);  // a search reaches lines added since
      }
      const CommandResult result = commands_.Run(key.command, key.number, view_);
      // A help or an error box shows the cursor as it closes; the viewer has none.
      HideCursor(ui.console);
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
                         const CommandKeys& commands, const DocumentWatch& watch) {
  HideCursor(ui.console);
  Viewer viewer(view, choices, open, document, commands, watch);
  const OpenComponent shown(ui, viewer);
  viewer.Draw(ui);
  RunEvents(ui, viewer);
  return *viewer.exit();
}

}  // namespace velmorax
