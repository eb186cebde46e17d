/*
 * Builds per-user names for a document's companion files and picks, between the place beside the
 * document and the store, the one to read or write annotations. StoredCompanionName computes a
 * name without touching the disk; the directory is made when AnnotationFileToWrite gets that far
 * and calls MakeStoreDirectory. An empty name means that there is no store, and both choosers then
 * consider just the place beside the document.
 */
#include "document/companion_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace velmorax {
namespace {

// Relative values are not valid XDG places and are ignored, as the XDG rules say.
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

// HOME wins over the password database; when it is unset or relative, the user's entry is used, if
// that is absolute.
std::string HomeDirectory() {
  std::string home = AbsoluteVariable("HOME");
  if (home.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir[0] == '/') {
      home = entry->pw_dir;
    }
  }
  return home;
}

std::uint64_t PathHash(std::string_view path) {
  std::uint64_t hash = 0xcbf29ce484222325;  // 64-bit FNV-1a
  for (const char c : path) {
    // The cast keeps bytes above 0x7F from being sign-extended. Stored names contain this hash, so
    // a change to it would leave existing files unfound.
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
  }
  return hash;
}

}  // namespace

std::string StoreDirectory(StorePlace place) {
  const bool cache = place == StorePlace::kCache;
  std::string base = AbsoluteVariable(cache ? "XDG_CACHE_HOME" : "XDG_STATE_HOME");
  if (base.empty()) {
    const std::string home = HomeDirectory();
    if (home.empty()) {
      return "";
    }
    base = home + (cache ? "/.cache" : "/.local/state");
  }
  return base + "/velmorax";
}

std::string StoredCompanionName(StorePlace place, const std::string& document,
                                std::string_view extension) {
  const std::string directory = StoreDirectory(place);
  if (directory.empty()) {
    return "";
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(document)));
  const std::filesystem::path path = document;
  return directory + "/" + path.stem().string() + "-" + hash + std::string(extension);
}

bool MakeStoreDirectory(const std::string& stored_name) {
  const std::filesystem::path directory = std::filesystem::path(stored_name).parent_path();
  std::filesystem::path made;
  // mkdir makes one level at a time: for /h/.cache/velmorax it tries /, /h, /h/.cache, then the
  // whole. EEXIST also covers a plain file of that name, which the stat below rules out.
  for (const std::filesystem::path& part : directory) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
  }
  struct stat st {};
  return !directory.empty() && stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AnnotationFileToRead(const DocumentFiles& files) {
  const std::string& beside = files.annotation_file_name;
  const std::string& stored = files.stored_annotation_file_name;
  struct stat b {};
  struct stat s {};
  const bool beside_ordinary = stat(beside.c_str(), &b) == 0 && S_ISREG(b.st_mode);
  const bool stored_ordinary =
      !stored.empty() && stat(stored.c_str(), &s) == 0 && S_ISREG(s.st_mode);
  // Equal times are not later, so the file beside the document wins a tie.
  const auto later = [](const timespec& x, const timespec& y) {
    return x.tv_sec != y.tv_sec ? x.tv_sec > y.tv_sec : x.tv_nsec > y.tv_nsec;
  };
  return stored_ordinary && (!beside_ordinary || later(s.st_mtim, b.st_mtim)) ? stored : beside;
}

std::optional<std::string> AnnotationFileToWrite(const DocumentFiles& files) {
  const std::string& beside = files.annotation_file_name;
  const std::string& stored = files.stored_annotation_file_name;
  // The order is the preference: the store directory is not made unless the place beside was empty
  // or refused.
  for (const std::string* place : {&beside, &stored}) {
    if (place->empty() || (place == &stored && !MakeStoreDirectory(stored))) {
      continue;
    }
    switch (ClassifyTarget(*place)) {
      case TargetKind::kWritable:
        return *place;
      case TargetKind::kDiscard:
        return std::nullopt;
      case TargetKind::kRefused:
        break;
    }
  }
  return beside;
}

}  // namespace velmorax
