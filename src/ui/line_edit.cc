#include "ui/line_edit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "ui/event_loop.h"

namespace velmorax {
namespace {

bool EndsEdit(std::uint8_t scan_code) {
  return scan_code == scan::kUp || scan_code == scan::kDown ||
         (scan_code >= scan::kF1 && scan_code <= scan::kF10);
}

// The text as the field shows it: its columns, and where each character the cursor steps over
// begins (a byte in code page 437; in UTF-8 a character with the marks that join it), with the
// text's length last.
struct FieldLayout {
  std::vector<RowColumn> columns;
  std::vector<std::size_t> starts;
  std::vector<int> first_columns;  // the column of each start, from 0

  int characters() const { return static_cast<int>(starts.size()) - 1; }
  std::size_t byte_at(int position) const { return starts[static_cast<std::size_t>(position)]; }
  int column_at(int position) const { return first_columns[static_cast<std::size_t>(position)]; }
  // The cursor's place just after byte: past the character that holds the byte before it.
  int position_after(std::size_t byte) const {
    return static_cast<int>(std::lower_bound(starts.begin(), starts.end() - 1, byte) -
                            starts.begin());
  }
};

FieldLayout LayOut(std::string_view text, bool utf8) {
  FieldLayout layout{TextColumns(text, utf8), {}, {}};
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    if (i == 0 || layout.columns[i].begin != layout.columns[i - 1].begin) {
      layout.starts.push_back(layout.columns[i].begin);
      layout.first_columns.push_back(static_cast<int>(i));
    }
  }
  layout.starts.push_back(text.size());
  layout.first_columns.push_back(static_cast<int>(layout.columns.size()));
  return layout;
}

}  // namespace

void LineEditor::Draw(Console& console) {
  const FieldLayout layout = LayOut(text_.view(), console.typing_utf8());
  position_ = std::clamp(position_, 0, layout.characters());
  const int columns = static_cast<int>(layout.columns.size());
  console.GotoXY(column_, row_);
  console.WriteColumns(layout.columns);
  console.Write(Spaces(std::max(drawn_columns_ - columns, 0)).view());
  drawn_columns_ = columns;
  console.GotoXY(column_ + layout.column_at(position_), row_);
}

std::optional<DosKey> LineEditor::Take(Console& console, DosKey key) {
  const bool utf8 = console.typing_utf8();
  const FieldLayout layout = LayOut(text_.view(), utf8);
  position_ = std::clamp(position_, 0, layout.characters());
  const std::uint8_t c = key.ch;
  const std::size_t cursor = layout.byte_at(position_);
  // Deletes the character from start on, with the marks that join it.
  auto erase_character = [&](int start) {
    const std::size_t begin = layout.byte_at(start);
    const std::size_t end = layout.byte_at(start + 1);
    text_ = std::string(text_.view().substr(0, begin)) + std::string(text_.view().substr(end));
    position_ = start;
  };
  if (key.typed != 0 || c >= 0x20) {
    std::string typed;
    if (key.typed != 0) {
      AppendUtf8(key.typed, typed);
    } else {
      typed.push_back(static_cast<char>(c));
    }
    std::string edited(text_.view());
    edited.insert(cursor, typed);
    // A full field takes nothing more: its columns, and the bytes it keeps, stay within
    // max_length.
    const FieldLayout after = LayOut(edited, utf8);
    if (static_cast<int>(edited.size()) <= max_length_ &&
        static_cast<int>(after.columns.size()) <= max_length_) {
      text_ = edited;
      position_ = after.position_after(cursor + typed.size());
    }
  } else if (c == 0) {
    const std::uint8_t scan_code = key.scan;
    if (EndsEdit(scan_code)) {
      return key;
    }
    switch (scan_code) {
      case scan::kLeft:
        position_ = std::max(position_ - 1, 0);
        break;
      case scan::kRight:
        position_ = std::min(position_ + 1, layout.characters());
        break;
      case scan::kHome:
        position_ = 0;
        break;
      case scan::kEnd:
        position_ = layout.characters();
        break;
      case scan::kDel:
        if (position_ < layout.characters()) {
          erase_character(position_);
        }
        break;
      default:
        console.Bell();
        break;
    }
  } else if (c == key::kBackspace) {
    if (position_ > 0) {
      erase_character(position_ - 1);
    }
  } else if (c == key::kEnter || c == key::kEsc) {
    return key;
  } else if (c == key::Ctrl('Y')) {
    text_.clear();
    position_ = 0;
    console.GotoXY(column_, row_);
    console.Write(Spaces(max_length_).view());
    drawn_columns_ = 0;
  } else {
    console.Bell();
  }
  Draw(console);
  return std::nullopt;
}

namespace {

// The field as what is open: drawn from the text, taking keys until one ends the edit.
class FieldComponent : public Component {
 public:
  explicit FieldComponent(LineEditor& editor) : editor_(editor) {}
  std::optional<DosKey> ended;

  void Draw(UiKit& ui) override { editor_.Draw(ui.console); }
  // The box around the field was drawn anew, empty.
  void Redraw(UiKit& ui) override {
    editor_.Forget();
    Draw(ui);
  }
  Reply OnEvent(UiKit& ui, const Event& event) override {
    if (!event.is_key()) {
      return Reply::kHandled;  // the edit goes on until a key ends it
    }
    ended = editor_.Take(ui.console, event.key);
    return ended ? Reply::kClosed : Reply::kHandled;
  }

 private:
  LineEditor& editor_;
};

}  // namespace

DosKey LineEdit(UiKit& ui, int column, int row, int& position, int max_length,
                ShortString<80>& text) {
  LineEditor editor(column, row, position, max_length, text);
  FieldComponent field(editor);
  const OpenComponent open(ui, field);
  field.Draw(ui);
  RunEvents(ui, field);
  return *field.ended;
}

}  // namespace velmorax
