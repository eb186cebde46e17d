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
  FindTextDown,  // the search mode set to Down, then a new text
  FindTextUp,    // the search mode set to Up, then a new text
  RepeatFind,
  RepeatFindOtherWay,  // the last find again, against the search mode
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
  LastLine,   // the last line in the bottom row
  ViewRight,  // the view sideways by half the text width
  ViewLeft,
  ToggleWrap,  // long lines wrapped onto the rows below, or cut at the right edge
  Menu,
  Quit,
  ExitWithoutSave,
  ReadAgain,  // the document as it stands now
  Command,
};

struct ViewerKey {
  KeyAction action = KeyAction::Ignore;
  ViewerCommand command = ViewerCommand::Help;  // with KeyAction::Command
  int number = 0;  // the rate 0..9 of Scroll; the bookmark 1..10 of Set- and JumpToBookmark
  friend bool operator==(const ViewerKey&, const ViewerKey&) = default;
};

// Which keys a binding answers, as flags: the extended key whose scan code is the binding's code,
// and the plain key of that character in the Parts' key set, in the less-like one, or both.
enum KeyForms : std::uint8_t {
  kExtendedKey = 1,
  kPartsChar = 2,
  kLessChar = 4,
  // The code whichever way it comes, as the Parts test it: a plain character with a tested scan
  // code acts as that extended key (H moves up, the minus character quits).
  kEitherForm = kExtendedKey | kPartsChar,
  kEveryChar = kPartsChar | kLessChar,
};

// One binding of the viewer: the code it is told by, the key's name as the help box, README and
// manual page write it, what it does, and the keys it answers.
struct KeyBinding {
  std::uint8_t code;
  std::string_view name;
  ViewerKey key;
  std::uint8_t forms = kEitherForm;  // KeyForms
};

// The viewer's key table, in the order its codes are tested (after the digits 0..9, which scroll
// steadily, and before Shift-F1..F10 and Alt-F1..F10, the bookmarks). The one place where a key
// of the viewer is bound.
std::span<const KeyBinding> ViewerKeyTable();

// What a key does in the viewer under the reader's key set: an extended key, or a plain one
// whose form the table's entry answers in that set. The digits scroll in both sets; in the
// less-like set no plain key reaches the bookmarks that share their codes with letters.
ViewerKey ClassifyViewerKey(DosKey key, KeySet keys);

// The key set that VELMORAX_KEYS names: "less" for the less-like one, else the Parts'.
KeySet KeySetFromEnvironment();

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

// How far a look at the document goes.
enum class FollowScope : std::uint8_t {
  kGrowth,  // before a search and the menu bar: lines added since are reached too
  kAll,     // at the end of the document and on Ctrl-R: a rewritten document is read again
};

// Where the key loop asks, when the view reaches the end of the document, before a search and
// on Ctrl-R, whether the document changed. The default sees no change.
class DocumentWatch {
 public:
  virtual ~DocumentWatch() = default;
  // Looks once: true when the document's lines changed (it grew, or it was read again with the
  // view's lines following its text), so that the page must be drawn again.
  virtual bool Follow(ReaderView& view, FollowScope scope) const;
};

// How the key loop was left.
enum class ViewerExit : std::uint8_t {
  kMenu,             // Esc, where the commands have no menu bar
  kQuit,             // a quit that saves as usual
  kQuitWithoutSave,  // a quit the reader confirmed should save nothing
};

// Shows the page from view.current_line and moves it by the reader's keys and the mouse wheel
// (3 lines a notch) until a quit. The page is the bottom of what is open: it follows the screen's
// size and is drawn again after a resize or a resume, whatever is open over it. End, Down at the
// last line, steady scrolling at the end, the searches and the menu bar first ask watch.
ViewerExit ViewerKeyLoop(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                         const OpenDocument& open, const Document& document,
                         const CommandKeys& commands = CommandKeys(),
                         const DocumentWatch& watch = DocumentWatch());

// Scrolls one line (wrapped, to the next line's first row) after each pause of 4500 - 450 * rate
// ms, as long work: until a key (which it returns, for the caller to act on) or the last line
// reaches the bottom row and watch sees no more. A resize lays the page out anew and the scrolling goes on.
std::optional<DosKey> AutoScroll(UiKit& ui, ReaderView& view, const ReaderChoices& choices,
                                 const OpenDocument& open, const Document& document, int rate,
                                 const DocumentWatch& watch = DocumentWatch());

}  // namespace velmorax
