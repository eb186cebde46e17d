#pragma once

#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/short_string.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Edits text in place at the window-relative column and row until Enter, Esc, Up, Down or
// F1..F10, and returns that key. position counts the characters before the cursor. While typing
// is UTF-8 the text is UTF-8: the cursor steps over whole characters (a combining mark with the
// one before it) and a wide one takes two columns. The text takes at most max_length columns
// and max_length bytes, which is what a field of the annotation file keeps.
DosKey LineEdit(UiKit& ui, int column, int row, int& position, int max_length,
                ShortString<80>& text);

// The field LineEdit edits, one key at a time.
class LineEditor {
 public:
  LineEditor(int column, int row, int& position, int max_length, ShortString<80>& text)
      : column_(column), row_(row), position_(position), max_length_(max_length), text_(text) {}
  // Shows the text over what the field showed last and puts the cursor at its place.
  void Draw(Console& console);
  // As after the field's box was drawn anew: nothing shown yet.
  void Forget() { drawn_columns_ = 0; }
  // Edits by key and shows the field; the key when it ends the edit.
  std::optional<DosKey> Take(Console& console, DosKey key);

 private:
  const int column_;
  const int row_;
  int& position_;
  const int max_length_;
  ShortString<80>& text_;
  int drawn_columns_ = 0;  // what the field showed last, which a shorter text blanks
};

}  // namespace velmorax
