#include "ui/prompts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/program_exit.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "ui/cursor.h"
#include "ui/line_edit.h"

namespace velmorax {
namespace {

void OpenCentredBox(UiKit& ui, int width, int height, Attr colour, SavedWindow& box) {
  Console& console = ui.console;
  ui.saved_text_attr = console.attr();
  const int rows = console.rows();
  const int columns = console.screen().columns();
  // The widest text area: the box spans the screen.
  const int max_width = columns - 4;
  width = std::min(width, max_width);
  height = std::min(height, rows - 2);
  const int a = (max_width - width) / 2;
  const int b = (rows - 2 - height) / 2;
  SaveWindow(console, a + 1, b + 1, columns - a, rows - b, box);
  DrawFrame(console, box, colour / 16, colour % 16, FrameStyle::kDoubleHorizontal);
}

// At most 80 bytes of text, in UTF-8 never part of a character.
ShortString<80> Shown(const Console& console, std::string_view text) {
  return text.substr(0, console.typing_utf8() ? CharBoundaryWithin(text, 80) : 80);
}

// A one-row prompt box of the text width extra + the prompt's columns, with the prompt and ": ".
// Returns the columns of the prompt as shown (cut to 80 bytes).
int OpenQuestion(UiKit& ui, std::string_view prompt, int extra, SavedWindow& box) {
  const ShortString<80> shown = Shown(ui.console, prompt);
  const int length = ui.console.TextWidth(shown.view());
  OpenPromptBox(ui, length + extra, 1, box);
  ui.console.WriteText(shown.view());
  ui.console.Write(": ");
  return length;
}

// Reads a line with the cursor shown; the answer is cut to 80 bytes.
ShortString<80> AskLine(UiKit& ui, std::string_view prompt, int extra) {
  Console& console = ui.console;
  SavedWindow box;
  OpenQuestion(ui, prompt, extra, box);
  ShowCursor(console);
  const ShortString<80> line = Shown(console, console.ReadLine());
  HideCursor(console);
  ClosePromptBox(ui, box);
  return line;
}

std::optional<std::int64_t> AskNumber(UiKit& ui, std::string_view prompt, std::int64_t max) {
  return ParseInteger(AskLine(ui, prompt, 9).view(), max);
}

}  // namespace

void OpenPromptBox(UiKit& ui, int width, int height, SavedWindow& box) {
  OpenCentredBox(ui, width, height, ui.colors.box_color, box);
}

void OpenMessageBox(UiKit& ui, int width, int height, SavedWindow& box) {
  OpenCentredBox(ui, width, height, ui.colors.message_color, box);
}

void ClosePromptBox(UiKit& ui, SavedWindow& box) {
  RestoreWindow(ui.console, box);
  ui.console.SetAttr(ui.saved_text_attr);
}

bool AskInteger(UiKit& ui, std::string_view prompt, std::int16_t& value) {
  const std::optional<std::int64_t> number =
      AskNumber(ui, prompt, std::numeric_limits<std::int32_t>::max());
  value = number ? static_cast<std::int16_t>(static_cast<std::uint16_t>(*number)) : 0;
  return number.has_value();
}

bool AskWord(UiKit& ui, std::string_view prompt, std::uint32_t& value) {
  const std::optional<std::int64_t> number =
      AskNumber(ui, prompt, std::numeric_limits<std::int64_t>::max());
  value = number ? static_cast<std::uint32_t>(*number) : 0;
  return number.has_value();
}

void AskText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length) {
  text = AskLine(ui, prompt, max_length + 2);
}

void EditText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length) {
  Console& console = ui.console;
  ShowCursor(console);
  SavedWindow box;
  const int prompt_length = OpenQuestion(ui, prompt, max_length + 3, box);
  int position = 0;
  LineEdit(console, prompt_length + 3, 1, position, max_length, text);
  ClosePromptBox(ui, box);
  HideCursor(console);
}

DosKey AskKey(UiKit& ui, std::string_view prompt) {
  SavedWindow box;
  OpenQuestion(ui, prompt, 3, box);
  const DosKey answer = ui.console.ReadKey();
  ClosePromptBox(ui, box);
  return answer;
}

bool AskYes(UiKit& ui, std::string_view prompt) {
  const std::uint8_t answer = AskKey(ui, prompt).ch;
  return answer == 'Y' || answer == 'y';
}

void ShowNotice(UiKit& ui, std::string_view text) {
  const ShortString<80> shown = Shown(ui.console, text);
  SavedWindow box;
  OpenPromptBox(ui, ui.console.TextWidth(shown.view()) + 1, 1, box);
  ui.console.WriteText(shown.view());
  ui.console.ReadKey();
  ClosePromptBox(ui, box);
}

void ReportError(UiKit& ui, std::string_view text) {
  Console& console = ui.console;
  const ShortString<80> shown = Shown(console, text);
  SavedWindow box;
  OpenMessageBox(ui, console.TextWidth(shown.view()) + 1, 1, box);
  HideCursor(console);
  console.WriteText(shown.view());
  console.WriteChar('\a');
  console.ReadKey();
  ClosePromptBox(ui, box);
  ShowCursor(console);
}

void ReportFatalError(UiKit& ui, std::string_view text, std::string message) {
  ReportError(ui, text);
  throw ProgramExit{1, std::move(message)};
}

}  // namespace velmorax
