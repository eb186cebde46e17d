#pragma once

#include <string>
#include <vector>

#include "document/line_access.h"
#include "document/open_document.h"
#include "document/standard_input.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Start-up's part with boxes: the model finds, builds and copies; these say what went wrong and
// end the program where it cannot go on.

// Fills files from the first parameter, chosen in the file picker when it holds * or ? or is
// missing (then every file): the document is the name as given, else with .DOC, else with .TXT,
// each also found in another case of its letters; the companions .ARD and .ARI come from the
// name as given. When there is no such document, reports it and ends the program (1).
void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files);

// Makes sure a line index is current and opens document and index; sets document_ready,
// index_rebuilt, line_count, and files.index_file_name to the index in use (ChooseIndexPlace),
// rebuilt behind a progress box when it must be. Returns what went wrong, for standard error,
// when the document is not ready. A document of 2 GiB or more is reported and ends the program
// (1).
std::string PrepareDocument(UiKit& ui, OpenDocument& open, Document& document);

// Copies everything that input gives into copy, behind a progress box. A key stops the copy
// early, and what came until then is the document; Ctrl-C and a hangup end the program as
// anywhere. A failure, or 2 GiB or more, is reported and ends the program (1).
void CopyStandardInput(UiKit& ui, StandardInputCopy& copy, int input);

}  // namespace velmorax
