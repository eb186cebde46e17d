#pragma once

#include <string>

#include "document/line_access.h"
#include "document/program_state.h"
#include "platform/files.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Makes sure the line index is current (rebuilding it behind a progress box), opens document
// and index, and sets document_ready, index_rebuilt and line_count.
void PrepareDocument(UiKit& ui, ProgramState& state, Document& document,
                     const FileFaults& faults = {});
bool IndexIsCurrent(const DocumentFiles& files);
// Writes the index of the document atomically; false when it could not.
bool BuildLineIndex(UiKit& ui, const std::string& document_name, const std::string& index_name,
                    const FileFaults& faults = {});

}  // namespace velmorax
