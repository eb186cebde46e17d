#pragma once

#include <string>
#include <vector>

#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The names of the files that match a pattern, in name order.
struct FileNameList {
  static constexpr int kMaxNames = 500;
  std::vector<std::string> names;
};

// Lets the reader choose among the ordinary files (no directories, no hidden files) that match
// the pattern, whose file name part takes * and ? as a shell glob does ("*.*" takes every file),
// in a list at column, row with at most rows visible. The result is the chosen file's full path,
// or empty when no file matched ("No matching files!") or the reader left the list.
std::string PickFile(UiKit& ui, int column, int row, int rows, std::string pattern);

// The list of names in a box at column, row, as wide as its longest name: the number of the
// chosen name, or 0 when none was chosen.
int ShowFileList(UiKit& ui, int column, int row, int rows, const FileNameList& list);

// Name n (1-based) as the list shows it; empty outside the list.
MenuItem FileListItem(const FileNameList& list, int n);

}  // namespace velmorax
