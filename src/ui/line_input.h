#pragma once

#include <cstddef>
#include <string>

#include "platform/keys.h"
#include "ui/event_loop.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The standard line input: echoes at the cursor where it began until Enter, which moves the
// cursor to the next row. While typing is UTF-8 the line is UTF-8, and Backspace takes a whole
// character. Backspace and Ctrl-S take the last character back, Esc and Ctrl-A clear the line,
// Ctrl-D brings back one character of the line taken before (ui.previous_line), Ctrl-F the rest
// of it; function and cursor keys mean nothing. It takes every event while it runs.
class LineInput : public Component {
 public:
  // What it takes at most, in bytes.
  static constexpr std::size_t kLimit = 126;

  // Begins at the cursor.
  explicit LineInput(const UiKit& ui);

  const std::string& line() const { return line_; }

  // The line as typed so far, from where it began.
  void Draw(UiKit& ui) override;
  // A key edits the line and echoes it; Enter closes it.
  Reply OnEvent(UiKit& ui, const Event& event) override;

 private:
  void Take(UiKit& ui, DosKey key);
  void EraseLast(UiKit& ui);
  void Recall(UiKit& ui, std::size_t count);

  std::string line_;
  int column_ = 1;  // window-relative, where it began
  int row_ = 1;
};

}  // namespace velmorax
