#include "output/dump.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "document/document_names.h"
#include "document/scan_progress.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

// The print spooler, started without a shell; it reads the dump from its standard input.
constexpr const char* kSpooler = "lp";
// Lines are gathered into blocks of about this many bytes before they are written.
constexpr std::size_t kWriteBlock = 1 << 16;

// A typed name starting with "~/" is in the home directory, as in a shell.
std::string ExpandHome(std::string name) {
  if (name.starts_with("~/")) {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
      name.replace(0, 1, home);
    }
  }
  return name;
}

// The name with links and "." and ".." resolved as far as it exists.
std::filesystem::path Resolved(const std::string& name) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(name, error);
  return error ? std::filesystem::path(name) : resolved;
}

// The document and its companion files, wherever they live and whether they exist yet, are
// never written over by a dump.
bool IsOwnFile(const std::string& name, const DocumentFiles& own) {
  const std::filesystem::path target = Resolved(name);
  for (const std::string* file :
       {&own.document_name, &own.annotation_file_name, &own.index_file_name,
        &own.stored_annotation_file_name, &own.stored_index_file_name}) {
    if (!file->empty() && (Resolved(*file) == target || SameFile(*file, name))) {
      return true;
    }
  }
  return false;
}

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
  const bool printer = destination.name == kPrinterName;
  const bool opened = printer ? output.OpenPipe({kSpooler})
                              : !IsOwnFile(destination.name, own) &&
                                    output.Open(destination.name,
                                                destination.append ? OutputFile::Mode::kAppend
                                                                   : OutputFile::Mode::kOverwrite);
  if (printer) {
    ShowNotice(ui, "Please turn on printer");
  }
  if (!opened) {
    ReportError(ui, "Could not open file!");
  }
  return opened;
}

LineRange AskLineRange(UiKit& ui, LineNumber line_count) {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  const bool numbers = AskWord(ui, "Starting line", first) && AskWord(ui, "Finishing line", last);
  last = std::min(last, line_count);
  if (!numbers || first == 0 || last == 0 || last < first) {
    return {1, 1};
  }
  return {first, last};
}

std::optional<LineRange> ChapterRange(Annotations& notes, ChapterSortMode& mode, LineNumber current,
                                      LineNumber line_count) {
  // Sorted by line already unless by title: sorting again could reorder stops of one line.
  if (mode == ChapterSortMode::ByTitle) {
    mode = ChapterSortMode::ByLine;
    SortAllChapters(notes, mode);
  }
  int k = 0;
  while (k < notes.chapter_count && notes.chapters[k + 1].line <= current) {
    ++k;
  }
  if (k == 0) {
    return std::nullopt;
  }
  const LineNumber last = k == notes.chapter_count ? line_count : notes.chapters[k + 1].line - 1;
  return LineRange{notes.chapters[k].line, last};
}

bool WriteLines(UiKit& ui, const Document& document, LineRange range, OutputFile& output) {
  WorkRunner work(ui);
  // A spooler that does not read holds a write; the work's rule stops it there too.
  const StopWaitsBy stop(output, work, ui.console);
  std::string block;
  bool written = true;
  const auto add = [&](std::string_view text) {
    block += text;
    block += "\r\n";
    if (block.size() >= kWriteBlock) {
      written = output.Write(block);
      block.clear();
    }
    return written;
  };
  // The lines of the document in one sequential pass; those past its end are empty.
  const std::uint64_t in_document = std::min<std::uint64_t>(range.last, document.line_count() + 1);
  ScanRequest request;
  request.first = range.first;
  request.limit = static_cast<LineNumber>(std::max<std::uint64_t>(range.first, in_document + 1));
  request.progress_text = "Writing line ";
  const ScanResult scan =
      ScanLinesWithProgress(work, document, request, [&](LineNumber, std::string_view text) {
        return add(text) ? ScanStep::kContinue : ScanStep::kStop;
      });
  if (scan.stopped_by_key || output.stopped()) {
    // What was written ends with a whole line; the spooler is not waited for.
    output.Stop();
    return true;
  }
  for (std::uint64_t n = std::max<std::uint64_t>(range.first, in_document + 1);
       written && n <= range.last; ++n) {
    add("");
  }
  return written && output.Write(block);
}

std::vector<PullDownItem> DumpMenuItems(UiKit& ui, const ReaderView& view,
                                        ChapterSortMode& sort_mode, Annotations& notes,
                                        const Document& document, const DocumentFiles& own,
                                        const FileFaults& faults) {
  const LineNumber current = view.current_line;
  const LineNumber lines = document.line_count();
  // Each item dumps its range; the range is asked for once the destination is open.
  const auto dump = [&ui, &document, &own,
                     &faults](std::function<std::optional<LineRange>()> range_of) {
    return [&ui, &document, &own, &faults, range_of = std::move(range_of)] {
      const std::optional<DumpDestination> destination = ChooseDestination(ui);
      if (!destination) {
        return MenuStep::kBackToBar;
      }
      OutputFile output(faults);
      if (!OpenDestination(ui, *destination, own, output)) {
        return MenuStep::kStay;
      }
      // A chapter dump without a chapter leaves the output opened and closed again, empty.
      const std::optional<LineRange> range = range_of();
      if (!range) {
        return MenuStep::kStay;
      }
      const bool written = WriteLines(ui, document, *range, output);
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
  const auto rows = static_cast<LineNumber>(view.layout.text_rows);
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
              const Document& document, const DocumentFiles& own, const MenuBox& bar,
              const FileFaults& faults) {
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(
      ui, bar, [&] { return DumpMenuItems(ui, view, sort_mode, notes, document, own, faults); },
      menu);
}

}  // namespace velmorax
