#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

#include "ui/ui_kit.h"

namespace velmorax {

// What the status line calls a document that came through standard input.
inline constexpr std::string_view kStandardInputName = "standard input";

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

  // Copies everything that input gives until its end, behind a progress box. A key stops the
  // copy early, and what came until then is the document; Ctrl-C and a hangup end the program
  // as anywhere. A failure, or 2 GiB or more, is reported and ends the program (1).
  void CopyFrom(UiKit& ui, int input);
  // The copy's full path; empty before CopyFrom.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<RemovedOnFatalSignal> removal_;
  int fd_ = -1;  // the copy, open for writing
};

}  // namespace velmorax
