#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/index_build.h"
#include "document/line_access.h"
#include "document/open_document.h"
#include "platform/files.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Time of day of a file's modification, to the nanosecond.
struct ClockTime {
  virtual ~ClockTime() = default;
  virtual bool IsValid() const;

  int hour = 0;
  int minute = 0;
  int second = 0;
  long nanosecond = 0;
};

// A file's modification time in UTC, so that a change of summer time never reorders two stamps.
struct FileStamp : ClockTime {
  bool IsValid() const override;
  // False when the file cannot be opened for reading or its stamp is not valid.
  bool SetFromFile(const std::string& name);
  // Later than or the same as other, to the nanosecond.
  bool NotOlderThan(const FileStamp& other) const;

  int year = 1980;
  int month = 1;
  int day = 1;
};

// Makes sure a line index is current and opens document and index; sets document_ready,
// index_rebuilt, line_count, and files.index_file_name to the index in use. The index beside the
// document is used, or rebuilt there behind a progress box; where that place cannot take it,
// the one in the per-user store; where nothing can be kept, one built in memory. Returns what
// went wrong, for standard error, when the document is not ready. A document of 2 GiB or more
// is reported and ends the program (1).
std::string PrepareDocument(UiKit& ui, OpenDocument& open, Document& document,
                            const FileFaults& faults = {});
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

// Replaces the index file of a document that grew while open by its whole index, records added
// in memory included, atomically. Nothing for a document that did not grow.
WriteResult WriteGrownIndex(const Document& document, const std::string& index_name,
                            const FileFaults& faults = {});

// Writes the index of the document atomically.
// should_stop, asked every few milliseconds, gives the build up; the old index then stays.
WriteResult BuildLineIndex(UiKit& ui, const std::string& document_name,
                           const std::string& index_name, const FileFaults& faults = {},
                           const StopTest& should_stop = {});

}  // namespace velmorax
