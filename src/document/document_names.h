#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/open_document.h"

namespace velmorax {

// Turns name into its full path (FullPath) and returns that path with its extension replaced by
// extension, which includes its dot.
std::string SiblingName(std::string& name, std::string_view extension);

// True when both names exist and are one file.
bool SameFile(const std::string& a, const std::string& b);

// True when name is an ordinary file that can be opened for reading.
bool FileExists(const std::string& name);

// The document that name names (as given, with .DOC, with .TXT, each in any case of its
// letters), with the companion names beside it (.ARD and .ARI of the name as given) in files;
// nothing when there is none.
std::optional<std::string> FindDocument(std::string name, DocumentFiles& files);

// Makes found the document of files, and names its companions in the per-user store.
void SetDocumentName(const std::string& found, DocumentFiles& files);

}  // namespace velmorax
