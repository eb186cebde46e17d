/*
 * Makes numbered CR LF text and a document on disk; the constructor writes the file, builds its
 * index and then opens the two together.
 */
#include "testing/fixture_document.h"

#include <filesystem>
#include <stdexcept>

#include "document/document_names.h"
#include "document/line_index.h"

namespace velmorax::testing {

std::string NumberedLines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += "Line " + std::to_string(n) + "\r\n";
  }
  return text;
}

FixtureDocument::FixtureDocument(std::string_view text, std::string_view file_name) {
  name_ = dir_.Write(file_name, text).string();
  index_name_ = SiblingName(name_, ".ARI");
  // The index has to exist before Open; if either step fails, the test stops here with an
  // exception.
  if (!BuildLineIndex(name_, index_name_).ok || !document_.Open(name_, index_name_)) {
    throw std::runtime_error("cannot open the fixture document " + name_);
  }
}

void FixtureDocument::Overwrite(std::string_view text) const {
  dir_.Write(std::filesystem::path(name_).filename().string(), text);
}

}  // namespace velmorax::testing
