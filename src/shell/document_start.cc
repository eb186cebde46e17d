/*
 * Takes start-up from the command line to an open, indexed document, putting boxes around the
 * model functions that do the work. LocateDocument fills the DocumentFiles that PrepareDocument
 * later reads through OpenDocument, while CopyStandardInput gathers its text from a descriptor
 * instead. Failures that end the program go through ReportFatalError, which does not return; a
 * failed index build comes back as text, with document_ready false.
 */
#include "shell/document_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document_names.h"
#include "document/index_record.h"
#include "document/line_index.h"
#include "document/standard_input.h"
#include "platform/descriptor.h"
#include "platform/program_exit.h"
#include "ui/file_picker.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {

void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files) {
  const std::string given = args.empty() ? "*.*" : args.front();
  std::optional<std::string> found = FindDocument(given, files);
  // A pattern is for choosing among the files it matches, unless it names one itself.
  if (!found && given.find_first_of("*?[") != std::string::npos) {
    if (std::string chosen = PickFile(ui, 20, 5, 12, given); !chosen.empty()) {
      found = FindDocument(chosen, files);
    }
  }
  // The companion names are compared although no document was found, so this relies on
  // FindDocument filling them on failure too.
  if (!found) {
    // A companion named as the document is refused as one, not as missing.
    const std::string what = !FileExists(given)                            ? ""
                             : SameFile(given, files.index_file_name)      ? "a line index"
                             : SameFile(given, files.annotation_file_name) ? "an annotation file"
                                                                           : "";
    ReportFatalError(ui, "Could not find text file!",
                     "could not find text file " + given +
                         (what.empty() ? "" : ": it is " + what + ", not a document"));
  }
  // A trial open whose descriptor is dropped at once, so that a permission error shows before any
  // indexing. O_NONBLOCK keeps it from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  if (!Descriptor(open(found->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)).valid()) {
    ReportFatalError(ui, "Could not open text file!",
                     "could not open text file " + *found + ": " + std::strerror(errno));
  }
  SetDocumentName(*found, files);
}

namespace {

// The widest text that a one-row prompt box shows without scrolling it away.
constexpr std::size_t kProgressTextLimit = 75;

constexpr std::string_view kCopyProgressText = "Please wait... reading standard input";
constexpr std::string_view kCopyFailedBox = "Could not copy standard input!";

[[noreturn]] void ReportInputTooLarge(UiKit& ui) {
  ReportFatalError(ui, "Text file is too large (2 GiB or more)!",
                   "standard input is too large (2 GiB or more)");
}

void ReportCannotOpen(UiKit& ui, const std::string& name) {
  Console& console = ui.console;
  console.Write("Could not open ");
  console.WriteColumns(TextColumns(name, console.names_utf8()));
  console.Write("!\a\r\n");
}

}  // namespace

std::string PrepareDocument(UiKit& ui, OpenDocument& open, Document& document) {
  DocumentFiles& files = open.files;
  struct stat st {};
  // A failed stat is passed over here; the build below then fails and its error is reported.
  if (stat(files.document_name.c_str(), &st) == 0 && st.st_size > kMaxDocumentSize) {
    ReportFatalError(ui, "Text file is too large (2 GiB or more)!",
                     "text file " + files.document_name + " is too large (2 GiB or more)");
  }
  const IndexPlace place = ChooseIndexPlace(files);
  files.index_file_name = place.name;
  open.index_rebuilt = place.build;
  // Untouched when the index is current; its empty failure then counts as success below.
  IndexBuild build;
  // Esc, Ctrl-C and the end signals stop a build at once, leaving the old index or none; any
  // other key lets it start again.
  for (bool again = place.build; again;) {
    std::vector<RowColumn> text =
        TextColumns("Please wait... indexing " + files.document_name, ui.console.names_utf8());
    CutColumns(text, kProgressTextLimit);
    // Measured after the cut and before the move below: a text cut to 75 columns gives a width of
    // 77.
    const int width = static_cast<int>(text.size()) + 2;
    WorkRunner work(ui);
    work.Begin({std::move(text), width, false});
    const StopTest should_stop = [&work] { return work.ShouldStop(); };
    build = BuildIndexAt(files, place, should_stop);
    if (!build.unopened.empty()) {
      ReportCannotOpen(ui, build.unopened);
    }
    // Ctrl-C and the end signals leave from here, the build's files already gone.
    work.End();
    // A stopped build's result is dropped, since the next round assigns build afresh; the code
    // after the loop sees only a build that no key stopped.
    again = work.stop_key().has_value();
    if (work.stop_key() == Plain(key::kEsc)) {
      throw ProgramExit{1, "indexing of " + files.document_name + " stopped"};
    }
  }
  open.document_ready = build.failure.empty();
  if (!open.document_ready) {
    ReportError(ui, "Could not create index!");
    return "could not create index " + (place.name.empty() ? "in memory" : place.name) + ": " +
           build.failure;
  }
  return OpenIndexedDocument(open, document, place, std::move(build));
}

void CopyStandardInput(UiKit& ui, StandardInputCopy& copy, int input) {
  if (KnownTooLarge(input)) {
    ReportInputTooLarge(ui);
  }
  if (std::string failure; !copy.Create(failure)) {
    ReportFatalError(ui, kCopyFailedBox, failure);
  }
  WorkRunner work(ui);
  // The text is plain ASCII, so its 37 bytes are 37 columns and the width is 39.
  work.Begin({TextColumns(kCopyProgressText, false), static_cast<int>(kCopyProgressText.size()) + 2,
              false});
  const CopyEnd end = copy.CopyFrom(input, work);
  // Ends the progress box before an error box can open. A copy that a key cut short passes both
  // checks below and is kept.
  work.End();
  if (end.too_large) {
    ReportInputTooLarge(ui);
  }
  if (!end.failure.empty()) {
    ReportFatalError(ui, kCopyFailedBox, end.failure);
  }
}

}  // namespace velmorax
