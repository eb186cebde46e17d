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

// Makes sure the line index is current (rebuilding it behind a progress box), opens document
// and index, and sets document_ready, index_rebuilt and line_count. A document of 2 GiB or more
// is reported and ends the program (1).
void PrepareDocument(UiKit& ui, ProgramState& state, Document& document,
                     const FileFaults& faults = {});
// True when the index is not older than the document and fits it: whole records, and no more
// of them, and no last offset, than the document can have.
bool IndexIsCurrent(const DocumentFiles& files);
// Writes the index of the document atomically; false when it could not.
bool BuildLineIndex(UiKit& ui, const std::string& document_name, const std::string& index_name,
                    const FileFaults& faults = {});

}  // namespace velmorax
