#include "viewer/key_loop.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/keys.h"
#include "ui/cursor.h"
#include "ui/prompts.h"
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
    {scan::kRight, "Right", {KeyAction::ViewRight}, KeyOrigin::kExtended},  // M stays free
    {scan::kLeft, "Left", {KeyAction::ViewLeft}, KeyOrigin::kExtended},     // K stays free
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

void AutoScroll(Console& console, ReaderView& view, const ReaderChoices& choices,
                const OpenDocument& open, const Document& document, int rate) {
  const std::int64_t rows = view.layout.text_rows;
  // The position of End: the last line in the bottom row.
  const std::int64_t end = std::int64_t{open.line_count} + ShownScreenOffset(view);
  // One past the bottom row's position.
  std::int64_t bottom = std::int64_t{view.current_line} + rows;
  if (bottom >= end) {
    return;
  }
  do {
    view.current_line = static_cast<LineNumber>(bottom - rows + 1);
    ScrollForward(console, view, choices, open.files.document_name, document);
    ++bottom;
    console.Delay(kSlowestPauseMs - kPauseStepMs * rate);
  } while (!console.KeyWaiting() && bottom < end);
}

ViewerExit ViewerKeyLoop(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                         const OpenDocument& open, const Document& document,
                         const CommandKeys& commands) {
  Console& console = ui.console;
  // The loop moves view.current_line itself, so that a hangup between keys saves the line the
  // reader was looking at.
  LineNumber& c = view.current_line;
  const std::int64_t lines = open.line_count;
  const std::string_view name = open.files.document_name;
  std::optional<ViewerExit> exit;
  HideCursor(console);
  console.SetAttr(TextAttr(choices.colors));
  const auto draw_page = [&] { DrawPage(console, view, choices, name, document); };
  draw_page();

  // One line up or down, as far as the document goes.
  const auto line_up = [&] {
    if (c > 1) {
      --c;
      ScrollBack(console, view, choices, name, document);
    }
  };
  const auto line_down = [&] {
    if (c <= lines - view.layout.text_rows + ShownScreenOffset(view)) {
      ++c;
      ScrollForward(console, view, choices, name, document);
    }
  };
  std::optional<DosKey> next_key;
  while (!exit) {
    const Event event =
        next_key ? Event::Key(*std::exchange(next_key, std::nullopt)) : console.ReadEvent();
    if (event.kind == Event::Kind::kMouse) {
      const MouseEvent::Action wheel = event.mouse.action;
      for (int i = 0; i < kWheelLines && wheel != MouseEvent::Action::kPress; ++i) {
        wheel == MouseEvent::Action::kWheelUp ? line_up() : line_down();
      }
      continue;
    }
    if (!event.is_key()) {  // a new size, or back from a suspend
      draw_page();
      continue;
    }
    const std::int64_t rows = view.layout.text_rows;
    const std::int64_t offset = ShownScreenOffset(view);
    const ViewerKey key = ClassifyViewerKey(event.key);
    switch (key.action) {
      case KeyAction::Ignore:
        break;
      case KeyAction::Scroll:
        AutoScroll(console, view, choices, open, document, key.number);
        break;
      case KeyAction::PageUp:
        c = c >= rows ? static_cast<LineNumber>(c - rows) : 0;
        draw_page();
        break;
      case KeyAction::PageDown:
        c = c <= lines - 2 * rows + offset ? static_cast<LineNumber>(c + rows)
                                           : AtLeastLineOne(lines - rows);
        draw_page();
        break;
      case KeyAction::LineUp:
        line_up();
        break;
      case KeyAction::LineDown:
        line_down();
        break;
      case KeyAction::Home:
        c = 1;
        draw_page();
        break;
      case KeyAction::End:
        c = AtLeastLineOne(lines - rows + offset);
        draw_page();
        break;
      case KeyAction::ViewRight:
        if (PageGoesOnRight(view, document)) {
          view.first_column += SideStep(view.layout);
          draw_page();
        }
        break;
      case KeyAction::ViewLeft:
        if (view.first_column > 0) {
          view.first_column = std::max<std::int64_t>(view.first_column - SideStep(view.layout), 0);
          draw_page();
        }
        break;
      case KeyAction::Menu:
        exit = ViewerExit::kMenu;
        break;
      case KeyAction::Quit:
        exit = ViewerExit::kQuit;
        break;
      case KeyAction::ExitWithoutSave:
        if (AskYes(ui, "Exit without save? Y/N")) {
          exit = ViewerExit::kQuitWithoutSave;
        }
        break;
      case KeyAction::Command: {
        const CommandResult result = commands.Run(key.command, key.number, view);
        if (result.redraw) {
          draw_page();
        }
        next_key = result.next_key;
        break;
      }
    }
  }
  return *exit;
}

}  // namespace velmorax
