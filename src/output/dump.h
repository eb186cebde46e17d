#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/files.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The destination name that means the printer, reached through the print spooler.
inline constexpr std::string_view kPrinterName = "Lpt1";

struct DumpDestination {
  std::string name;  // a file, or kPrinterName
  bool append = false;
};

// Inclusive.
struct LineRange {
  LineNumber first = 1;
  LineNumber last = 1;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

// Asks for file or printer (any key but F is the printer), the file's name ("~/" at its start
// is the home directory), and for a file that exists whether to append or overwrite; nothing when
// that answer is neither, which cancels.
std::optional<DumpDestination> ChooseDestination(UiKit& ui);

// Opens the file (created, emptied or appended to) or starts the spooler for the printer, and
// asks for the printer to be turned on. Reports "Could not open file!" when it cannot, and for
// the open document or one of its companion files.
bool OpenDestination(UiKit& ui, const DumpDestination& destination, const DocumentFiles& own,
                     OutputFile& output);

// Asks for the first and the last line; the last is brought down to line_count. Anything else
// than first..last within 1..line_count gives line 1 alone.
LineRange AskLineRange(UiKit& ui, LineNumber line_count);

// The chapter holding current: from its stop to the line before the next stop that starts
// later, or to line_count. Stops sorted by title are sorted by line first, and stay so.
// Nothing when no stop starts at or before current.
std::optional<LineRange> ChapterRange(Annotations& notes, ChapterSortMode& mode, LineNumber current,
                                      LineNumber line_count);

// Each line of the range as FetchLine gives it, followed by CR LF, behind a progress box
// ("Writing line n"); a key stops it, also while the print spooler does not read, keeping what
// was written up to its last whole line and leaving the output stopped. False when a write
// failed; what was written before stays.
bool WriteLines(UiKit& ui, const Document& document, LineRange range, OutputFile& output);

// The Dump pull-down's items in their order: the screen from the current line on (text_rows + 1
// lines), the chapter holding it, or a range of lines, each to a file or the printer. own are
// the files a dump never writes to; faults reach the dump's file.
std::vector<PullDownItem> DumpMenuItems(UiKit& ui, const ReaderView& view,
                                        ChapterSortMode& sort_mode, Annotations& notes,
                                        const Document& document, const DocumentFiles& own,
                                        const FileFaults& faults = {});

// The Dump pull-down of those items hanging from the bar. A dump closes the bar too (true); a
// cancelled destination returns to the bar at once.
bool DumpMenu(UiKit& ui, const ReaderView& view, ChapterSortMode& sort_mode, Annotations& notes,
              const Document& document, const DocumentFiles& own, const MenuBox& bar,
              const FileFaults& faults = {});

}  // namespace velmorax
