#include "ui/file_picker.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

#include "platform/files.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr int kNameWidth = 13;  // an 8.3 name and a blank column
constexpr std::size_t kMaxNames = FileNameList::kMaxNames;

bool IsOrdinaryFile(DIR* stream, const dirent& entry) {
  if (entry.d_type == DT_REG) {
    return true;
  }
  // A link counts as what it points at; some file systems leave the type unknown.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    return false;
  }
  struct stat st {};
  return fstatat(dirfd(stream), entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// The first kMaxNames matches in name order; a large directory never holds more than twice that
// many names in memory.
std::vector<std::string> MatchingNames(const std::string& directory,
                                       const std::string& file_pattern) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    return names;
  }
  const bool every_file = file_pattern == "*.*";  // names without a dot too
  auto keep_first = [&names] {
    std::nth_element(names.begin(), names.begin() + kMaxNames, names.end());
    names.resize(kMaxNames);
  };
  while (const dirent* entry = readdir(stream)) {
    if (entry->d_name[0] == '.') {
      continue;  // hidden files, "." and ".."
    }
    if ((every_file || fnmatch(file_pattern.c_str(), entry->d_name, 0) == 0) &&
        IsOrdinaryFile(stream, *entry)) {
      names.emplace_back(entry->d_name);
      if (names.size() >= 2 * kMaxNames) {
        keep_first();
      }
    }
  }
  closedir(stream);
  if (names.size() > kMaxNames) {
    keep_first();
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string PickFile(UiKit& ui, int column, int row, int rows, std::string pattern) {
  pattern = FullPath(pattern);
  const std::size_t slash = pattern.rfind('/');
  const std::string directory = pattern.substr(0, slash + 1);
  const FileNameList list{MatchingNames(directory, pattern.substr(slash + 1))};
  if (list.names.empty()) {
    ReportError(ui, "No matching files!");
    return {};
  }
  const int selected = ShowFileList(ui, column, row, rows, list);
  return selected == 0 ? std::string() : directory + list.names[selected - 1];
}

int ShowFileList(UiKit& ui, int column, int row, int rows, const FileNameList& list) {
  const ItemFormatter names = [&list](int n) { return FileListItem(list, n); };
  return ChooseFromList(ui, names, static_cast<int>(list.names.size()), rows, kNameWidth,
                        {nullptr, column, row, EntryText::kName});
}

MenuItem FileListItem(const FileNameList& list, int n) {
  if (n < 1 || n > static_cast<int>(list.names.size())) {
    return {};
  }
  MenuItem item = list.names[n - 1];
  // A control character in a name shows as '?', as file listings show it.
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (item.code(i) < 0x20) {
      item[i] = '?';
    }
  }
  return item;
}

}  // namespace velmorax
