#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/work_control.h"

namespace velmorax {

// What the status line calls a document that came through standard input.
inline constexpr std::string_view kStandardInputName = "standard input";

// How a copy of standard input ended.
struct CopyEnd {
  bool too_large = false;  // 2 GiB or more
  std::string failure;     // for standard error; empty when the copy is whole
};

// A file given as standard input says its size at once; a pipe only once it has been read.
bool KnownTooLarge(int input);

// The text that came through standard input, copied into a new file of its own in the per-user
// cache ($TMPDIR or /tmp where there is none): the document is read at offsets, a pipe can be
// read only once. The file is removed when the object goes, or when a signal ends the program at
// once; one left by a reader killed outright (SIGKILL) is removed by that user's next reader of
// standard input.
class StandardInputCopy {
 public:
  StandardInputCopy() = default;
  ~StandardInputCopy();
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;

  // Creates the copy's file; false, with why not, when no directory takes one.
  bool Create(std::string& failure);
  // Copies everything that input gives into the file until its end, or until work stops (asked
  // every few milliseconds): what came until then is the document.
  CopyEnd CopyFrom(int input, WorkControl& work);
  // The copy's full path; empty before Create.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<RemovedOnFatalSignal> removal_;
  Descriptor fd_;  // the copy, open for writing
};

}  // namespace velmorax
