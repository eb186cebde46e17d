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
#include "platform/work_control.h"

namespace velmorax {

// The destination name that means the printer, reached through the print spooler.
inline constexpr std::string_view kPrinterName = "Lpt1";

struct DumpDestination {
  std::string name;  // a file, or kPrinterName
  bool append = false;
};

// Inclusive.
struct LineRange {
  LineNumber first = kFirstLine;
  LineNumber last = kFirstLine;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

// A typed name starting with "~/" is in the home directory, as in a shell.
std::string ExpandHome(std::string name);

// Whether name is the document or one of its companion files, wherever they live and whether
// they exist yet: a dump never writes over them.
bool IsOwnFile(const std::string& name, const DocumentFiles& own);

// Opens the file (created, emptied or appended to) or starts the print spooler for the printer;
// false when it cannot, and for the open document or one of its companion files.
bool OpenDump(const DumpDestination& destination, const DocumentFiles& own, OutputFile& output);

// The chapter holding current: from its stop to the line before the next stop that starts
// later, or to line_count. Stops sorted by title are sorted by line first, and stay so.
// Nothing when no stop starts at or before current.
std::optional<LineRange> ChapterRange(Annotations& notes, ChapterSortMode& mode, LineNumber current,
                                      LineCount line_count);

// Each line of the range whole (WholeLines), followed by CR LF, under work ("Writing line
// n"); stopping the work or the output (its should_stop, while the print spooler does not read)
// keeps what was written up to its last whole line and leaves the output stopped. False when a
// write failed; what was written before stays.
bool WriteLines(WorkControl& work, const Document& document, LineRange range, OutputFile& output);

}  // namespace velmorax
