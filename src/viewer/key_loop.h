#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "document/line_access.h"
#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/console.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The viewer's direct commands besides moving: finds, chapter stops, bookmarks, help.
enum class ViewerCommand {
  Help,
  ChapterFind,
  KeywordFind,
  BookmarkFind,
  FindNewText,
  RepeatFind,
  NextChapter,
  AddChapter,
  SetBookmark,
  JumpToBookmark,
};

enum class KeyAction {
  Ignore,
  Scroll,  // steady scrolling
  PageUp,
  PageDown,
  LineUp,
  LineDown,
  Home,
  End,
  ViewRight,  // the view sideways by half the text width
  ViewLeft,
  ToggleWrap,  // long lines wrapped onto the rows below, or cut at the right edge
  Menu,
  Quit,
  ExitWithoutSave,
  Command,
};

struct ViewerKey {
  KeyAction action = KeyAction::Ignore;
  ViewerCommand command = ViewerCommand::Help;  // with KeyAction::Command
  int number = 0;  // the rate 0..9 of Scroll; the bookmark 1..10 of Set- and JumpToBookmark
  friend bool operator==(const ViewerKey&, const ViewerKey&) = default;
};

// Which keys a binding's code stands for: as the Parts test codes, a plain character and the
// extended key of that scan code alike; or only the one of them.
enum class KeyOrigin : std::uint8_t { kEither, kExtended, kTyped };

// One binding of the viewer: the code it is told by, the key's name as the help box, README and
// manual page write it, and what it does.
struct KeyBinding {
  std::uint8_t code;
  std::string_view name;
  ViewerKey key;
  KeyOrigin origin = KeyOrigin::kEither;
};

// The viewer's key table, in the order its codes are tested (after the digits 0..9, which scroll
// steadily, and before Shift-F1..F10 and Alt-F1..F10, the bookmarks). The one place where a key
// of the viewer is bound.
std::span<const KeyBinding> ViewerKeyTable();
// Typed characters that the table leaves free, with the meaning every Unix reader gives them.
std::span<const KeyBinding> UnixReaderKeys();

// What a key does in the viewer. Only the digits, the keys of UnixReaderKeys and the entries of
// an origin of their own ask whether the code came from a plain key; every other entry looks at
// the byte alone, so a plain character with a tested scan code acts as that extended key (H
// moves up, the minus character quits).
ViewerKey ClassifyViewerKey(DosKey key);

// What a command leaves for the key loop.
struct CommandResult {
  bool redraw = false;  // the page must be drawn again
  // A key the command read but does not own, to be handled as if typed next: the key that
  // closed the help box, so that Down there also moves down.
  std::optional<DosKey> next_key;
};

// Where the command keys go. The default ignores them all; the commands' owners override Run.
class CommandKeys {
 public:
  virtual ~CommandKeys() = default;
  // Runs command from the view's current line, which it may move; number is the bookmark of
  // the bookmark commands.
  virtual CommandResult Run(ViewerCommand command, int number, ReaderView& view) const;
  // The menu bar over the page, for Esc; the page is drawn again after it. false where there is
  // none: Esc then ends the key loop.
  virtual bool RunMenu(ReaderView& view) const;
};

// How the key loop was left.
enum class ViewerExit : std::uint8_t {
  kMenu,             // Esc, where the commands have no menu bar
  kQuit,             // a quit that saves as usual
  kQuitWithoutSave,  // a quit the reader confirmed should save nothing
};

// Shows the page from view.current_line and moves it by the reader's keys and the mouse wheel
// (3 lines a notch) until a quit. The page is the bottom of what is open: it follows the screen's
// size and is drawn again after a resize or a resume, whatever is open over it.
ViewerExit ViewerKeyLoop(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                         const OpenDocument& open, const Document& document,
                         const CommandKeys& commands = CommandKeys());

// Scrolls one line (wrapped, to the next line's first row) after each pause of 4500 - 450 * rate
// ms, as long work: until a key (which it returns, for the caller to act on) or the last line
// reaches the bottom row. A resize lays the page out anew and the scrolling goes on.
std::optional<DosKey> AutoScroll(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                                 const OpenDocument& open, const Document& document, int rate);

}  // namespace velmorax
