#pragma once

#include <string>

#include "document/line_number.h"
#include "platform/files.h"

namespace velmorax {

struct DocumentFiles {
  // Full paths; no length limit on Linux.
  std::string document_name;
  // Beside the document. The index's becomes the one in use once the document is prepared: the
  // stored one, or empty for an index kept only in memory.
  std::string annotation_file_name;
  std::string index_file_name;
  // In the per-user store, for a document whose directory cannot take its companions.
  std::string stored_annotation_file_name;
  std::string stored_index_file_name;
  // Always in the store: what the annotations are attached to in the text last read.
  std::string stored_anchor_file_name;
  // Where writing the index, the annotation file and dumps fails: none but in tests, which set
  // it once where they make the program.
  FileFaults faults;
};

// The document this run opened, as start-up found and prepared it.
struct OpenDocument {
  DocumentFiles files;
  LineCount line_count = 0;
  bool document_ready = false;
  bool index_rebuilt = false;  // built in this run; removed again when nothing is saved
};

}  // namespace velmorax
