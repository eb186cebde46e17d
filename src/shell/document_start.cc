#include "shell/document_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "document/document_names.h"
#include "ui/file_picker.h"
#include "ui/prompts.h"

namespace velmorax {

void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files) {
  const std::string given = args.empty() ? "*.*" : args.front();
  std::optional<std::string> found = FindDocument(given, files);
  // A pattern is for choosing among the files it matches, unless it names one itself.
  if (!found && given.find_first_of("*?[") != std::string::npos) {
    if (std::string chosen = PickFile(ui, 20, 5, 12, given); !chosen.empty()) {
      found = FindDocument(chosen, files);
    }
  }
  if (!found) {
    ReportFatalError(ui, "Could not find text file!", "could not find text file " + given);
  }
  const int fd = open(found->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    ReportFatalError(ui, "Could not open text file!",
                     "could not open text file " + *found + ": " + std::strerror(errno));
  }
  close(fd);
  SetDocumentName(*found, files);
}

}  // namespace velmorax
