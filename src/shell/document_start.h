#pragma once

#include <string>
#include <vector>

#include "document/open_document.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Start-up's part with boxes: the model finds, builds and copies; these say what went wrong and
// end the program where it cannot go on.

// Fills files from the first parameter, chosen in the file picker when it holds * or ? or is
// missing (then every file): the document is the name as given, else with .DOC, else with .TXT,
// each also found in another case of its letters; the companions .ARD and .ARI come from the
// name as given. When there is no such document, reports it and ends the program (1).
void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files);

}  // namespace velmorax
