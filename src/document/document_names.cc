#include "document/document_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "document/file_picker.h"
#include "platform/program_exit.h"
#include "platform/string_utils.h"
#include "ui/prompts.h"

namespace velmorax {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

// path itself when it is a readable ordinary file; otherwise the first name of its directory, in
// byte order, that differs from its file name only in the case of letters and is one.
std::optional<std::string> FindInAnyCase(const std::string& path) {
  if (FileExists(path)) {
    return path;
  }
  std::size_t slash = path.rfind('/');
  std::string dir = path.substr(0, slash + 1);
  std::string_view file = std::string_view(path).substr(slash + 1);
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(stream)) {
    std::string_view entry_name = entry->d_name;
    if (entry_name == file || !SameIgnoringCase(entry_name, file)) {
      continue;
    }
    std::string candidate = dir + entry->d_name;
    if ((!best || candidate < *best) && FileExists(candidate)) {
      best = std::move(candidate);
    }
  }
  closedir(stream);
  return best;
}

// The companion file: an existing one whose name differs only in case, else the name itself.
std::string CompanionName(const std::string& path) { return FindInAnyCase(path).value_or(path); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

std::string SiblingName(std::string& name, std::string_view extension) {
  std::error_code error;
  // "." makes an empty name the current directory.
  std::filesystem::path full = std::filesystem::absolute(name.empty() ? "." : name, error);
  if (error) {
    full = name;
  }
  name = full.lexically_normal().string();
  std::filesystem::path sibling = name;
  if (sibling.has_filename()) {
    sibling.replace_extension(extension);
  } else {
    sibling += extension;
  }
  return sibling.string();
}

bool FileExists(const std::string& name) {
  // Non-blocking, so that a named pipe is refused instead of waited for.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  bool ordinary = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return ordinary;
}

void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files) {
  std::string name = args.empty() ? "*.*" : args.front();
  if (name.find_first_of("*?") != std::string::npos) {
    name = PickFile(ui, 20, 5, 12, name);  // empty when nothing was chosen
  }
  if (!name.empty()) {
    files.annotation_file_name = CompanionName(SiblingName(name, ".ARD"));
    files.index_file_name = CompanionName(SiblingName(name, ".ARI"));
    // A directory's name cannot name a document beside it.
    if (name.back() != '/') {
      for (const std::string& candidate :
           {name, SiblingName(name, ".DOC"), SiblingName(name, ".TXT")}) {
        std::optional<std::string> found = FindInAnyCase(candidate);
        // A document that is its own index or annotation file would be overwritten.
        if (found && !SameFile(*found, files.annotation_file_name) &&
            !SameFile(*found, files.index_file_name)) {
          files.document_name = *found;
          return;
        }
      }
    }
  }
  ReportError(ui, "Could not find text file!");
  throw ProgramExit{1};
}

}  // namespace velmorax
