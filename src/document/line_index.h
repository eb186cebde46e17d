#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/index_build.h"
#include "document/line_access.h"
#include "document/open_document.h"
#include "platform/descriptor.h"
#include "platform/files.h"

namespace velmorax {

// Where the index is read from, and whether it must be built there first. An empty name is an
// index kept only in memory, for a document whose index can be kept nowhere.
struct IndexPlace {
  std::string name;
  bool build = false;
};

// The index beside the document when it is current or can be built there; where that place
// cannot take it, the one in the per-user store; where nothing can be kept, one in memory.
IndexPlace ChooseIndexPlace(const DocumentFiles& files);

// What a build of the index for a place gave.
struct IndexBuild {
  std::string failure;   // why it was not built, for standard error; empty when it was
  std::string unopened;  // a file that could not be opened, for the reader
  Descriptor index_fd;   // the index built in memory
  Descriptor replaced;   // the index it replaced, still open, for CloseInBackground
};

// Builds the index of the document of files at place (atomically, or in memory for a place
// without a name); should_stop, asked every few milliseconds, gives the build up, the old index
// staying.
IndexBuild BuildIndexAt(const DocumentFiles& files, const IndexPlace& place,
                        const StopTest& should_stop);

// Opens document with the index of place, built or current, and sets document_ready and
// line_count. Returns what went wrong, for standard error, when the document is not ready.
std::string OpenIndexedDocument(OpenDocument& open, Document& document, const IndexPlace& place,
                                IndexBuild build);

// True when the index is not older than the document and fits it: whole records, and no more
// of them than the document can have; sampled records, the last among them, each at the start
// of a line of the document.
bool IndexIsCurrent(const std::string& document_name, const std::string& index_name);
// The fit of IndexIsCurrent, on open files: whole records, no more of them than the document
// has bytes plus one, a first offset of 0, and sampled records, the last among them, rising,
// inside the document and each at a line's start.
bool IndexFitsDocument(int document_fd, int index_fd);
// Whether a line begins after the byte previous, next being the byte after it (none at the end
// of the document): an LF ends a line, and so does a CR that no LF follows.
bool FollowsLineEnd(char previous, std::optional<char> next);
// Whether offset begins a line of the document: it is 0 or follows a line end.
bool BeginsLine(int document_fd, std::int64_t offset, std::int64_t document_size);

// Replaces the index file of files, of a document that grew while open, by its whole index,
// records added in memory included, atomically. Nothing for a document that did not grow.
WriteResult WriteGrownIndex(const Document& document, const DocumentFiles& files);

// Writes the index of the document atomically.
// should_stop, asked every few milliseconds, gives the build up; the old index then stays.
WriteResult BuildLineIndex(const std::string& document_name, const std::string& index_name,
                           const StopTest& should_stop = {});

}  // namespace velmorax
