#pragma once

#include <optional>
#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "output/dump.h"
#include "platform/files.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks for file or printer (any key but F is the printer), the file's name ("~/" at its start
// is the home directory), and for a file that exists whether to append or overwrite; nothing when
// that answer is neither, which cancels.
std::optional<DumpDestination> ChooseDestination(UiKit& ui);

// Opens the destination as OpenDump does and asks for the printer to be turned on. Reports
// "Could not open file!" when it cannot.
bool OpenDestination(UiKit& ui, const DumpDestination& destination, const DocumentFiles& own,
                     OutputFile& output);

// Asks for the first and the last line; the last is brought down to line_count. Anything else
// than first..last within 1..line_count gives line 1 alone.
LineRange AskLineRange(UiKit& ui, LineCount line_count);

// The Dump pull-down's items in their order: the screen from the current line on (text_rows + 1
// lines), the chapter holding it, or a range of lines, each to a file or the printer. own are
// the files a dump never writes to; their faults reach the dump's file.
std::vector<PullDownItem> DumpMenuItems(UiKit& ui, const ReaderView& view,
                                        ChapterSortMode& sort_mode, Annotations& notes,
                                        const Document& document, const DocumentFiles& own);

// The Dump pull-down of those items hanging from the bar. A dump closes the bar too (true); a
// cancelled destination returns to the bar at once.
bool DumpMenu(UiKit& ui, const ReaderView& view, ChapterSortMode& sort_mode, Annotations& notes,
              const Document& document, const DocumentFiles& own, const MenuBox& bar);

}  // namespace velmorax
