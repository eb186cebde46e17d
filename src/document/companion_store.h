#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/open_document.h"

namespace velmorax {

// The per-user places of the companion files of documents whose directory cannot take them: the
// index, which can be made again, in the cache; the annotation file, the reader's own work, in
// the state directory.
enum class StorePlace { kCache, kState };

// $XDG_CACHE_HOME/velmorax or $XDG_STATE_HOME/velmorax, each an absolute path, else under the
// home directory (~/.cache, ~/.local/state); empty when there is no home directory either.
std::string StoreDirectory(StorePlace place);

// The name in the store of a companion of the document whose key (StoreKey) is document: its
// base name, cut to leave room in a file name, a hash of the whole key (two documents of one name
// in different folders never share) and extension, which includes its dot.
std::string StoredCompanionName(StorePlace place, const std::string& document,
                                std::string_view extension);

// What the store knows a document by: its canonical path (links and "." and ".." resolved, so
// that it is one entry however it is reached), else its absolute path.
std::string StoreKey(const std::string& document);

// A document installed with the system (under /usr) keeps its companions in the store even for
// root, so that the package system finds its folders as it left them.
bool InstalledDocument(const std::string& document);

// Notes beside a stored companion that this run used it, and for which document: when and for
// what it was last used is kept apart from the companion's own time, which decides an index's
// freshness.
void RecordStoreUse(const std::string& stored_name, const std::string& document);

// Removes the store entries (every file named as one of them) whose document is gone, or that
// were not used for 30 days; never keep's. Entries of this user only, in trusted folders only.
void RemoveStaleStoreEntries(const DocumentFiles& keep);

// Whether the directory of a stored companion is one to read and write, as ssh's strict modes
// judge: this user's own, and neither it nor a folder above it (up to the home directory, or for
// a store outside the home up to the store's base) writable by others. Another user could
// otherwise put links or annotations there.
bool StoreDirectoryTrusted(const std::string& stored_name);

// Makes the directory of a stored companion, and any missing parent, readable by this user only.
// True when it is a trusted directory afterwards; else errno says why (EPERM: not trusted).
bool MakeStoreDirectory(const std::string& stored_name);

// Whether the companion beside the document may be read: not through another user's link, and
// not when it is another user's file while this user keeps one in the store (a newer foreign
// file would hide this user's own).
bool MayReadBeside(const std::string& beside, const std::string& stored);

// The annotation file to read: of the one beside the document and the stored one, the ordinary
// file modified last that may be read; empty when neither may.
std::string AnnotationFileToRead(const DocumentFiles& files);

// Where the annotations are saved: beside the document when that place can take them and the
// document is not an installed one, else in the store (its directory made), else beside all the
// same, so that the failed save tells why.
// Nothing when they are not to be kept (the name beside is a link to a device such as /dev/null).
std::optional<std::string> AnnotationFileToWrite(const DocumentFiles& files);

}  // namespace velmorax
