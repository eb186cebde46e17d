#include "menus/dump_menu.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "document/document_names.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

// While it lives, the output's waits for the spooler stop by the rule of work. Asked between waits
// rather than before every line: a wait, even of nothing, makes the key test look at the terminal
// at once.
class StopWaitsBy {
 public:
  StopWaitsBy(OutputFile& output, WorkRunner& work, Console& console) : output_(output) {
    output.set_should_stop([&work, &console] {
      console.Delay(0);
      return work.ShouldStop();
    });
  }
  ~StopWaitsBy() { output_.set_should_stop({}); }
  StopWaitsBy(const StopWaitsBy&) = delete;
  StopWaitsBy& operator=(const StopWaitsBy&) = delete;

 private:
  OutputFile& output_;
};

}  // namespace

std::optional<DumpDestination> ChooseDestination(UiKit& ui) {
  const std::uint8_t where = AskKey(ui, "Output to file or printer? F/P").ch;
  if (where != 'F' && where != 'f') {
    return DumpDestination{std::string(kPrinterName), false};
  }
  ShortString<80> name;
  // A file name is typed in the locale's encoding, whatever the document's.
  const bool typing_utf8 = ui.console.typing_utf8();
  ui.console.set_typing_utf8(ui.console.names_utf8());
  AskText(ui, "File name?", name, 40);
  ui.console.set_typing_utf8(typing_utf8);
  DumpDestination destination{ExpandHome(name.str()), false};
  if (FileExists(destination.name)) {
    const std::uint8_t how = AskKey(ui, "Append or Overwrite existing file? A/O").ch;
    if (how == 'A' || how == 'a') {
      destination.append = true;
    } else if (how != 'O' && how != 'o') {
      return std::nullopt;
    }
  }
  return destination;
}

bool OpenDestination(UiKit& ui, const DumpDestination& destination, const DocumentFiles& own,
                     OutputFile& output) {
  const bool opened = OpenDump(destination, own, output);
  if (destination.name == kPrinterName) {
    ShowNotice(ui, "Please turn on printer");
  }
  if (!opened) {
    ReportError(ui, "Could not open file!");
  }
  return opened;
}

LineRange AskLineRange(UiKit& ui, LineCount line_count) {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  const bool numbers = AskWord(ui, "Starting line", first) && AskWord(ui, "Finishing line", last);
  last = std::min(last, line_count);
  if (!numbers || first == 0 || last == 0 || last < first) {
    return {kFirstLine, kFirstLine};
  }
  return {LineNumber{first}, LineNumber{last}};
}

std::vector<PullDownItem> DumpMenuItems(UiKit& ui, const ReaderView& view,
                                        ChapterSortMode& sort_mode, Annotations& notes,
                                        const Document& document, const DocumentFiles& own) {
  const LineNumber current = view.current_line;
  const LineCount lines = document.line_count();
  // Each item dumps its range; the range is asked for once the destination is open.
  const auto dump = [&ui, &document, &own](std::function<std::optional<LineRange>()> range_of) {
    return [&ui, &document, &own, range_of = std::move(range_of)] {
      const std::optional<DumpDestination> destination = ChooseDestination(ui);
      if (!destination) {
        return MenuStep::kBackToBar;
      }
      OutputFile output(own.faults);
      if (!OpenDestination(ui, *destination, own, output)) {
        return MenuStep::kStay;
      }
      // A chapter dump without a chapter leaves the output opened and closed again, empty.
      const std::optional<LineRange> range = range_of();
      if (!range) {
        return MenuStep::kStay;
      }
      bool written = false;
      {
        WorkRunner work(ui);
        // A spooler that does not read holds a write; the work's rule stops it there too.
        const StopWaitsBy stop(output, work, ui.console);
        written = WriteLines(work, document, *range, output);
      }
      // The spooler may be slow to end: the same rule stops the wait. A stopped output closes
      // without waiting for it, which is no failure.
      WorkRunner waiting(ui);
      bool closed = false;
      {
        const StopWaitsBy stop(output, waiting, ui.console);
        closed = output.Close() || output.stopped();
      }
      waiting.End();
      if (!written || !closed) {
        ReportError(ui, "Could not write file!");
      }
      return MenuStep::kCloseBar;
    };
  };
  const auto rows = static_cast<LineCount>(view.layout.text_rows);
  return {
      {"Screen", dump([current, rows] {
         return LineRange{current, current + rows};
       })},
      {"Chapter", dump([&notes, &sort_mode, current, lines] {
         return ChapterRange(notes, sort_mode, current, lines);
       })},
      {"Lines", dump([&ui, lines] { return AskLineRange(ui, lines); })},
  };
}

bool DumpMenu(UiKit& ui, const ReaderView& view, ChapterSortMode& sort_mode, Annotations& notes,
              const Document& document, const DocumentFiles& own, const MenuBox& bar) {
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(
      ui, bar, [&] { return DumpMenuItems(ui, view, sort_mode, notes, document, own); }, menu);
}

}  // namespace velmorax
