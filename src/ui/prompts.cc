#include "ui/prompts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "platform/program_exit.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "ui/cursor.h"
#include "ui/event_loop.h"
#include "ui/line_edit.h"
#include "ui/line_input.h"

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

// A centred one-row box of a dialogue, among what is open while it is: it writes its text, and
// what the reader typed so far, whenever it is drawn, centred on the screen as it then is, and
// puts the screen back as it closes. on_event answers the events while it runs.
class PromptBox : public Component {
 public:
  using Writer = std::function<void(UiKit&)>;
  using Handler = std::function<Reply(UiKit&, const Event&)>;

  PromptBox(UiKit& ui, int width, Attr colour, Writer write)
      : ui_(ui), width_(width), colour_(colour), write_(std::move(write)) {
    Redraw(ui_);
    open_.Open(ui_, *this);
  }
  ~PromptBox() override {
    open_.Close();
    ClosePromptBox(ui_, box_);
  }
  PromptBox(const PromptBox&) = delete;
  PromptBox& operator=(const PromptBox&) = delete;

  // Gives the events to on_event until it closes the box's dialogue.
  void Run(Handler on_event) {
    on_event_ = std::move(on_event);
    RunEvents(ui_, *this);
  }

  void Draw(UiKit& ui) override {
    DrawFrame(ui.console, box_, colour_ / 16, colour_ % 16, FrameStyle::kDoubleHorizontal);
    write_(ui);
  }
  void Hide(UiKit& ui) override { RestoreWindow(ui.console, box_); }
  void Redraw(UiKit& ui) override {
    OpenCentredBox(ui, width_, 1, colour_, box_);
    write_(ui);
  }
  // Without a handler (a field open over it takes the events) it passes nothing on either.
  Reply OnEvent(UiKit& ui, const Event& event) override {
    return on_event_ ? on_event_(ui, event) : Reply::kHandled;
  }

 private:
  UiKit& ui_;
  const int width_;
  const Attr colour_;
  const Writer write_;
  Handler on_event_;
  SavedWindow box_;
  OpenEntry open_;
};

// The key of a dialogue that any key ends, kept in key.
PromptBox::Handler TakeKey(DosKey& key) {
  return [&key](UiKit&, const Event& event) {
    if (!event.is_key()) {
      return Reply::kHandled;  // a question waits for its answer
    }
    key = event.key;
    return Reply::kClosed;
  };
}

// The prompt cut to 80 bytes and ": ", and its columns.
struct Question {
  Question(const Console& console, std::string_view prompt)
      : shown(Shown(console, prompt)), length(console.TextWidth(shown.view())) {}
  void Write(Console& console) const {
    console.WriteText(shown.view());
    console.Write(": ");
  }
  ShortString<80> shown;
  int length;
};

// Reads a line with the cursor shown; the answer is cut to 80 bytes.
ShortString<80> AskLine(UiKit& ui, std::string_view prompt, int extra) {
  Console& console = ui.console;
  const Question question(console, prompt);
  std::optional<LineInput> input;
  PromptBox box(ui, question.length + extra, ui.colors.box_color, [&](UiKit& u) {
    question.Write(u.console);
    if (input) {
      input->Draw(u);
    }
  });
  input.emplace(ui);
  ShowCursor(console);
  box.Run([&input](UiKit& u, const Event& event) { return input->OnEvent(u, event); });
  HideCursor(console);
  return Shown(console, input->line());
}

std::optional<std::int64_t> AskNumber(UiKit& ui, std::string_view prompt, std::int64_t max) {
  // Of the 9 extra columns ": " takes two, leaving seven for the answer.
  return ParseInteger(AskLine(ui, prompt, 9).view(), max);
}

}  // namespace

void OpenPromptBox(UiKit& ui, int width, int height, SavedWindow& box) {
  OpenCentredBox(ui, width, height, ui.colors.box_color, box);
}

void ClosePromptBox(UiKit& ui, SavedWindow& box) {
  RestoreWindow(ui.console, box);
  ui.console.SetAttr(ui.saved_text_attr);
}

bool AskInteger(UiKit& ui, std::string_view prompt, std::int16_t& value) {
  const std::optional<std::int64_t> number =
      AskNumber(ui, prompt, std::numeric_limits<std::int32_t>::max());
  // Going through unsigned keeps the low 16 bits: 40000 becomes -25536, and 65536 becomes 0 while
  // the result is still true.
  value = number ? static_cast<std::int16_t>(static_cast<std::uint16_t>(*number)) : 0;
  return number.has_value();
}

bool AskWord(UiKit& ui, std::string_view prompt, std::uint32_t& value) {
  const std::optional<std::int64_t> number =
      AskNumber(ui, prompt, std::numeric_limits<std::int64_t>::max());
  // A negative answer wraps: -1 becomes 4294967295.
  value = number ? static_cast<std::uint32_t>(*number) : 0;
  return number.has_value();
}

void AskText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length) {
  text = AskLine(ui, prompt, max_length + 2);
}

void EditText(UiKit& ui, std::string_view prompt, ShortString<80>& text, int max_length) {
  Console& console = ui.console;
  ShowCursor(console);
  const Question question(console, prompt);
  {
    const PromptBox box(ui, question.length + max_length + 3, ui.colors.box_color,
                        [&](UiKit& u) { question.Write(u.console); });
    int position = 0;
    LineEdit(ui, question.length + 3, 1, position, max_length, text);
  }
  HideCursor(console);
}

DosKey AskKey(UiKit& ui, std::string_view prompt) {
  const Question question(ui.console, prompt);
  DosKey answer;
  PromptBox box(ui, question.length + 3, ui.colors.box_color,
                [&](UiKit& u) { question.Write(u.console); });
  box.Run(TakeKey(answer));
  return answer;
}

bool AskYes(UiKit& ui, std::string_view prompt) {
  const std::uint8_t answer = AskKey(ui, prompt).ch;
  return answer == 'Y' || answer == 'y';
}

void ShowNotice(UiKit& ui, std::string_view text) {
  const ShortString<80> shown = Shown(ui.console, text);
  DosKey key;
  PromptBox box(ui, ui.console.TextWidth(shown.view()) + 1, ui.colors.box_color,
                [&](UiKit& u) { u.console.WriteText(shown.view()); });
  box.Run(TakeKey(key));
}

void ReportError(UiKit& ui, std::string_view text) {
  Console& console = ui.console;
  const ShortString<80> shown = Shown(console, text);
  HideCursor(console);
  {
    DosKey key;
    PromptBox box(ui, console.TextWidth(shown.view()) + 1, ui.colors.message_color,
                  [&](UiKit& u) { u.console.WriteText(shown.view()); });
    console.Bell();
    box.Run(TakeKey(key));
  }
  ShowCursor(console);
}

void ReportFatalError(UiKit& ui, std::string_view text, std::string message) {
  ReportError(ui, text);
  // Thrown only after the box is closed and the screen restored; unwinding runs the callers'
  // destructors on the way out.
  throw ProgramExit{1, std::move(message)};
}

}  // namespace velmorax
