#pragma once

#include <string>
#include <string_view>

#include "document/line_access.h"
#include "testing/temp_dir.h"

namespace velmorax::testing {

// "Line 1" to "Line count", each ended by CR LF.
std::string NumberedLines(int count);

// A document and its line index in a fresh directory, open for reading.
class FixtureDocument {
 public:
  explicit FixtureDocument(std::string_view text, std::string_view file_name = "GUIDE.TXT");

  const TempDir& dir() const { return dir_; }
  // Full paths.
  const std::string& name() const { return name_; }
  const std::string& index_name() const { return index_name_; }
  const Document& document() const { return document_; }
  // Replaces the document's bytes under the open file, index unchanged: shows which rows a
  // drawing reads again.
  void Overwrite(std::string_view text) const;

 private:
  TempDir dir_;
  std::string name_;
  std::string index_name_;
  Document document_;
};

}  // namespace velmorax::testing
