#include "ui/line_input.h"

#include <algorithm>
#include <string_view>

#include "platform/utf8.h"

namespace velmorax {

LineInput::LineInput(const UiKit& ui) : column_(ui.console.WhereX()), row_(ui.console.WhereY()) {}

void LineInput::Draw(UiKit& ui) {
  ui.console.GotoXY(column_, row_);
  ui.console.WriteText(line_);
}

Reply LineInput::OnEvent(UiKit& ui, const Event& event) {
  if (!event.is_key()) {
    return Reply::kHandled;  // a question waits for its answer
  }
  if (event.key.ch == key::kEnter && event.key.typed == 0) {
    ui.console.Write("\r\n");
    ui.previous_line = line_;
    return Reply::kClosed;
  }
  Take(ui, event.key);
  return Reply::kHandled;
}

void LineInput::Take(UiKit& ui, DosKey key) {
  Console& console = ui.console;
  if (key.typed != 0) {
    std::string bytes;
    AppendUtf8(key.typed, bytes);
    if (line_.size() + bytes.size() <= kLimit) {
      line_ += bytes;
      // A typed C1 control (U+009B is CSI) would act on the terminal: it shows as a row shows
      // it, U+FFFD, and is kept as typed.
      console.WriteGlyph(ShownCodePoint(key.typed));
    }
    return;
  }
  const std::uint8_t c = key.ch;
  if (c >= 32) {
    if (line_.size() < kLimit) {
      line_.push_back(static_cast<char>(c));
      console.WriteChar(static_cast<char>(c));
    }
  } else if (c == key::kBackspace || c == key::Ctrl('S')) {
    EraseLast(ui);
  } else if (c == key::kEsc || c == key::Ctrl('A')) {
    while (!line_.empty()) {
      EraseLast(ui);
    }
  } else if (c == key::Ctrl('D')) {
    Recall(ui, 1);
  } else if (c == key::Ctrl('F')) {
    Recall(ui, kLimit);
  }
}

// The last character goes whole, and the columns it took.
void LineInput::EraseLast(UiKit& ui) {
  if (line_.empty()) {
    return;
  }
  Console& console = ui.console;
  const bool utf8 = console.typing_utf8();
  const std::size_t start = utf8 ? PreviousCharStart(line_, line_.size()) : line_.size() - 1;
  const Utf8Char last = DecodeUtf8At(line_, start);
  const int columns = utf8 && last.valid ? std::max(CodePointWidth(last.code_point), 1) : 1;
  line_.erase(start);
  for (int i = 0; i < columns; ++i) {
    console.Write("\b \b");
  }
}

// Characters of the previous line from where this one ends, whole while typing is UTF-8.
void LineInput::Recall(UiKit& ui, std::size_t count) {
  Console& console = ui.console;
  const std::string& previous = ui.previous_line;
  const bool utf8 = console.typing_utf8();
  while (count-- > 0 && line_.size() < previous.size()) {
    const std::string_view rest = std::string_view(previous).substr(line_.size());
    const Utf8Char next = DecodeUtf8At(rest, 0);
    const std::size_t length = utf8 ? next.length : 1;
    if (line_.size() + length > kLimit) {
      return;
    }
    line_ += rest.substr(0, length);
    if (utf8 && next.valid) {
      console.WriteGlyph(ShownCodePoint(next.code_point));
    } else {
      console.WriteChar(rest[0]);
    }
  }
}

}  // namespace velmorax
