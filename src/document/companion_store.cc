/*
 * Keeps companion files in per-user directories for documents whose own folder cannot or should
 * not hold them, and chooses between the copy beside a document and the stored one. Entry names
 * are built from the document's StoreKey, so the same key must be passed for an entry to be found
 * again. StoreDirectoryTrusted is asked before entries are read, recorded or removed. No state is
 * held in memory: the modification time of an entry's .path record is its last use, set by
 * RecordStoreUse and read by RemoveStaleStoreEntries.
 */
#include "document/companion_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/files.h"

namespace velmorax {
namespace {

// Bytes of a document's base name in a store entry's name: room is left for the hash, any
// extension and the temporary file a write makes beside it, within the 255 of a file name.
constexpr std::size_t kStemLimit = 180;

// Relative values are not valid XDG places and are ignored, as the XDG rules say.
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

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
    // Without the cast a signed char above 0x7F would be sign-extended and give another hash, and
    // so another file name, than where char is unsigned. The product wraps modulo 2^64.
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
  std::string stem = std::filesystem::path(document).stem().string();
  // The hash keeps a cut name apart; the cut falls between two UTF-8 characters.
  if (stem.size() > kStemLimit) {
    // stem[end] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut
    // moves back: for a three-byte character at 179 to 181, stem[180] continues it and stem[179]
    // starts it, so end becomes 179.
    std::size_t end = kStemLimit;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) {
      --end;
    }
    stem.resize(end);
  }
  return directory + "/" + stem + "-" + hash + std::string(extension);
}

std::string StoreKey(const std::string& document) {
  std::error_code error;
  std::filesystem::path key = std::filesystem::canonical(document, error);
  if (error) {
    key = std::filesystem::absolute(document, error).lexically_normal();
  }
  return key.string();
}

bool InstalledDocument(const std::string& document) {
  // The key has links resolved, so a link in the home directory to a file under /usr counts; the
  // closing slash keeps /usrlocal out.
  return StoreKey(document).starts_with("/usr/");
}

namespace {

constexpr std::string_view kUseRecord = ".path";
constexpr auto kUnusedFor = std::chrono::hours(24 * 30);

// The record beside a stored companion: its name with kUseRecord for its extension.
std::string UseRecordOf(const std::string& stored_name) {
  return std::filesystem::path(stored_name).replace_extension(kUseRecord).string();
}

}  // namespace

void RecordStoreUse(const std::string& stored_name, const std::string& document) {
  if (stored_name.empty() || !StoreDirectoryTrusted(stored_name)) {
    return;
  }
  const std::string record = UseRecordOf(stored_name);
  const std::string text = StoreKey(document) + "\n";
  std::ifstream in(record, std::ios::binary);
  const std::string old{std::istreambuf_iterator<char>(in), {}};
  // For an unchanged record a new timestamp is enough: the null argument means the current time. A
  // missing record reads as empty, which never equals text, as that ends in a newline; it is then
  // written anew.
  if (old == text && utimensat(AT_FDCWD, record.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0) {
    return;
  }
  AtomicFile file(record, {}, AtomicFile::Flush::kToCache);
  // The first failing step ends the chain, unreported. An entry left without a record is not
  // considered by RemoveStaleStoreEntries, which starts from records.
  file.Create() && file.Write(text) && file.Commit();
}

void RemoveStaleStoreEntries(const DocumentFiles& keep) {
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const StorePlace place : {StorePlace::kCache, StorePlace::kState}) {
    const std::string directory = StoreDirectory(place);
    if (directory.empty() || !StoreDirectoryTrusted(directory + "/x")) {
      continue;
    }
    std::error_code error;
    std::vector<std::string> stale;  // name prefixes, up to and with the dot
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(kUseRecord) || entry.is_symlink(error)) {
        continue;
      }
      // Keeping the dot ends the prefix after the whole hash: a-0123456789abcdef.path has 23
      // characters, and 23 - 5 + 1 = 19 keeps all up to and with the dot.
      const std::string prefix = name.substr(0, name.size() - kUseRecord.size() + 1);
      const std::string full = directory + "/" + prefix;
      // The anchor file needs no test of its own: SetDocumentName gives it the directory, stem and
      // hash of the annotation file.
      if (keep.stored_index_file_name.starts_with(full) ||
          keep.stored_annotation_file_name.starts_with(full)) {
        continue;
      }
      std::ifstream in(entry.path(), std::ios::binary);
      std::string document;
      std::getline(in, document);
      struct stat st {};
      // Other errors, such as a folder that may not be searched, do not prove the document gone;
      // its entry then goes only by age.
      const bool gone = !document.empty() && lstat(document.c_str(), &st) != 0 &&
                        (errno == ENOENT || errno == ENOTDIR);
      const auto used = entry.last_write_time(error);
      if (gone || (!error && now - used > kUnusedFor)) {
        stale.push_back(prefix);
      }
    }
    if (stale.empty()) {
      continue;
    }
    const uid_t reader = geteuid();
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      struct stat st {};
      // lstat and unlink act on a link itself, so its target stays.
      if (lstat(entry.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_uid != reader) {
        continue;
      }
      for (const std::string& prefix : stale) {
        if (name.starts_with(prefix)) {
          unlink(entry.path().c_str());
          break;
        }
      }
    }
  }
}

bool StoreDirectoryTrusted(const std::string& stored_name) {
  const std::filesystem::path directory = std::filesystem::path(stored_name).parent_path();
  const uid_t reader = geteuid();
  // With own, the folder must be this user's; without it, root's passes too. The mask 022 is write
  // for group and others: 0755 passes, 0775 does not.
  const auto trusted = [reader](const std::filesystem::path& folder, bool own) {
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == reader || (!own && st.st_uid == 0)) && (st.st_mode & 022) == 0;
  };
  if (directory.empty() || !trusted(directory, true)) {
    return false;
  }
  // Up to the home directory; a store outside it (XDG_CACHE_HOME elsewhere), up to its base.
  std::string home = std::filesystem::path(HomeDirectory()).lexically_normal().string();
  // The walk below compares whole paths, and a home of /home/u/ would never equal /home/u.
  while (home.size() > 1 && home.back() == '/') {
    home.pop_back();
  }
  const bool below_home = home.size() > 1 && directory.string().starts_with(home + "/");
  const std::filesystem::path last =
      below_home ? std::filesystem::path(home) : directory.parent_path();
  // For a store in /home/u/.cache/velmorax this checks .cache, then /home/u, and stops; for one
  // outside the home, only the parent. The root is its own parent, which ends the walk in any
  // case.
  for (std::filesystem::path up = directory.parent_path();; up = up.parent_path()) {
    if (!trusted(up, false)) {
      return false;
    }
    if (up == last || up == up.parent_path()) {
      return true;
    }
  }
}

bool MakeStoreDirectory(const std::string& stored_name) {
  const std::filesystem::path directory = std::filesystem::path(stored_name).parent_path();
  std::filesystem::path made;
  for (const std::filesystem::path& part : directory) {
    made /= part;
    // Folders that exist answer EEXIST and keep their mode. So does a plain file in the way, which
    // fails the next mkdir or, as the last part, the check below.
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
  }
  if (StoreDirectoryTrusted(stored_name)) {
    return true;
  }
  struct stat st {};
  errno = stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EPERM : ENOTDIR;
  return false;
}

bool MayReadBeside(const std::string& beside, const std::string& stored) {
  const std::optional<struct stat> st = TrustedStatus(beside);
  if (!st) {
    return false;
  }
  const std::optional<struct stat> kept =
      !stored.empty() && StoreDirectoryTrusted(stored) ? TrustedStatus(stored) : std::nullopt;
  return st->st_uid == geteuid() || !kept || !S_ISREG(kept->st_mode);
}

std::string AnnotationFileToRead(const DocumentFiles& files) {
  const std::string& beside = files.annotation_file_name;
  const std::string& stored = files.stored_annotation_file_name;
  const auto ordinary = [](const std::string& name) {
    std::optional<struct stat> st = TrustedStatus(name);
    return st && S_ISREG(st->st_mode) ? st : std::nullopt;
  };
  const std::optional<struct stat> b =
      MayReadBeside(beside, stored) ? ordinary(beside) : std::nullopt;
  const std::optional<struct stat> s =
      !stored.empty() && StoreDirectoryTrusted(stored) ? ordinary(stored) : std::nullopt;
  // On equal stamps the file beside wins; the stored one must be strictly newer or the only one.
  if (s && (!b || StampOf(*s) > StampOf(*b))) {
    return stored;
  }
  return b ? beside : "";
}

std::optional<std::string> AnnotationFileToWrite(const DocumentFiles& files) {
  const std::string& beside = files.annotation_file_name;
  const std::string& stored = files.stored_annotation_file_name;
  const bool installed = InstalledDocument(files.document_name);
  // Pointers, so that the tests below tell the two places apart even if their text is equal. The
  // store directory is made only once the place beside has been passed over.
  for (const std::string* place : {&beside, &stored}) {
    if (place->empty() || (place == &beside && installed && !stored.empty()) ||
        (place == &stored && !MakeStoreDirectory(stored))) {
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
