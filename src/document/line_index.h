#pragma once

#include <cstdint>
#include <string>

#include "document/line_access.h"
#include "document/program_state.h"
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
std::string PrepareDocument(UiKit& ui, ProgramState& state, Document& document,
                            const FileFaults& faults = {});
// True when the index is not older than the document and fits it: whole records, and no more
// of them than the document can have; sampled records, the last among them, each at the start
// of a line of the document.
bool IndexIsCurrent(const std::string& document_name, const std::string& index_name);

// Writes the index of the document atomically.
WriteResult BuildLineIndex(UiKit& ui, const std::string& document_name,
                           const std::string& index_name, const FileFaults& faults = {});

}  // namespace velmorax
