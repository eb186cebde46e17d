#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/open_document.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Turns name into its full path (absolute, "." and ".." resolved, case kept) and returns that
// path with its extension replaced by extension, which includes its dot. An empty name becomes
// the current directory, ending in "/".
std::string SiblingName(std::string& name, std::string_view extension);

// True when both names exist and are one file.
bool SameFile(const std::string& a, const std::string& b);

// True when name is an ordinary file that can be opened for reading.
bool FileExists(const std::string& name);

// Fills files from the first parameter, chosen in the file picker when it holds * or ? or is
// missing (then every file): the document is the name as given, else with .DOC, else with .TXT,
// each also found in another case of its letters; the companions .ARD and .ARI come from the
// name as given. When there is no such document, reports it and ends the program (1).
void LocateDocument(UiKit& ui, const std::vector<std::string>& args, DocumentFiles& files);

}  // namespace velmorax
