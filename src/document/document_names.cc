#include "document/document_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "document/companion_store.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/string_utils.h"

namespace velmorax {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

// An ordinary file, readable or not: an unreadable document is reported as such.
bool IsOrdinaryFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// path itself when it is an ordinary file; otherwise the first name of its directory, in byte
// order, that differs from its file name only in the case of letters and is one.
std::optional<std::string> FindInAnyCase(const std::string& path) {
  if (IsOrdinaryFile(path)) {
    return path;
  }
  std::size_t slash = path.rfind('/');
  std::string dir = path.substr(0, slash + 1);  // empty for a name of the working directory
  std::string_view file = std::string_view(path).substr(slash + 1);
  DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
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
    if ((!best || candidate < *best) && IsOrdinaryFile(candidate)) {
      best = std::move(candidate);
    }
  }
  closedir(stream);
  return best;
}

// The companion file: an existing one whose name differs only in case, else the name itself.
std::string CompanionName(const std::string& path) { return FindInAnyCase(path).value_or(path); }

constexpr std::string_view kAnnotationExtension = ".ARD";
constexpr std::string_view kIndexExtension = ".ARI";
// Only ever in the store, so not in the name's case.
constexpr std::string_view kAnchorExtension = ".anchors";

}  // namespace

std::optional<std::string> FindDocument(std::string name, DocumentFiles& files) {
  files.annotation_file_name = CompanionName(SiblingName(name, kAnnotationExtension));
  files.index_file_name = CompanionName(SiblingName(name, kIndexExtension));
  // A directory's name cannot name a document beside it.
  if (name.empty() || name.back() == '/') {
    return std::nullopt;
  }
  for (const std::string& candidate :
       {name, SiblingName(name, ".DOC"), SiblingName(name, ".TXT")}) {
    std::optional<std::string> found = FindInAnyCase(candidate);
    // A document that is its own index or annotation file would be overwritten.
    if (found && !SameFile(*found, files.annotation_file_name) &&
        !SameFile(*found, files.index_file_name)) {
      return found;
    }
  }
  return std::nullopt;
}

std::string SiblingName(std::string& name, std::string_view extension) {
  name = FullPath(name);
  std::filesystem::path sibling = name;
  if (sibling.has_filename()) {
    sibling.replace_extension(extension);
  } else {
    sibling += extension;
  }
  return sibling.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool FileExists(const std::string& name) {
  // Non-blocking, so that a named pipe is refused instead of waited for.
  const Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  return file.valid() && fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode);
}

void SetDocumentName(const std::string& found, DocumentFiles& files) {
  files.document_name = found;
  const std::string key = StoreKey(found);
  files.stored_annotation_file_name =
      StoredCompanionName(StorePlace::kState, key, kAnnotationExtension);
  files.stored_index_file_name = StoredCompanionName(StorePlace::kCache, key, kIndexExtension);
  files.stored_anchor_file_name = StoredCompanionName(StorePlace::kState, key, kAnchorExtension);
}

}  // namespace velmorax
