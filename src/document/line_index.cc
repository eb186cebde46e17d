#include "document/line_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/companion_store.h"
#include "document/index_build.h"
#include "document/index_record.h"
#include "platform/descriptor.h"
#include "platform/file_stamp.h"
#include "platform/files.h"

namespace velmorax {

namespace {

// Opens the document for a build; unopened names it when it cannot.
Descriptor OpenForBuild(const std::string& document_name, std::string& failure,
                        std::string& unopened) {
  Descriptor fd(open(document_name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    failure = "cannot read " + document_name + ": " + std::strerror(errno);
    unopened = document_name;
  } else {
    posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return fd;
}

// The index of a document in a file that has no name: for a document whose index cannot be kept
// anywhere. None when it could not be built.
Descriptor BuildIndexInMemory(const std::string& document_name, const StopTest& should_stop,
                              std::string& failure, std::string& unopened) {
  const Descriptor document(OpenForBuild(document_name, failure, unopened));
  if (!document.valid()) {
    return {};
  }
  Descriptor index(memfd_create("velmorax-index", MFD_CLOEXEC));
  const int index_fd = index.get();
  if (!index.valid() ||
      !WriteRecords(
          document.get(), [index_fd](std::string_view bytes) { return WriteAll(index_fd, bytes); },
          should_stop)) {
    failure = std::strerror(errno);
    return {};
  }
  return index;
}

// Records read to check that an index belongs to its document: few, so opening costs the same
// for any size, and spread, so an index of another document with a similar start is caught.
constexpr off_t kSampledRecords = 32;

}  // namespace

bool IndexFitsDocument(int document_fd, int index_fd) {
  struct stat document {};
  struct stat index {};
  bool fits = fstat(document_fd, &document) == 0 && fstat(index_fd, &index) == 0 &&
              S_ISREG(document.st_mode) && S_ISREG(index.st_mode) && index.st_size > 0 &&
              index.st_size % static_cast<off_t>(kRecordSize) == 0 &&
              index.st_size / static_cast<off_t>(kRecordSize) <= document.st_size + 1;
  const off_t records = index.st_size / static_cast<off_t>(kRecordSize);
  off_t previous_record = -1;
  std::int64_t previous_offset = -1;
  for (off_t k = 0; fits && k <= kSampledRecords; ++k) {
    const off_t record = (records - 1) * k / kSampledRecords;  // the first, ..., the last
    if (record == previous_record) {
      continue;
    }
    char bytes[kRecordSize];
    fits = pread(index_fd, bytes, kRecordSize, record * static_cast<off_t>(kRecordSize)) ==
           static_cast<ssize_t>(kRecordSize);
    const std::int64_t offset = fits ? LoadRecord(bytes) : -1;
    fits = fits && (record == 0 ? offset == 0 : offset > previous_offset) &&
           offset <= document.st_size && BeginsLine(document_fd, offset, document.st_size);
    previous_record = record;
    previous_offset = offset;
  }
  return fits;
}

bool FollowsLineEnd(char previous, std::optional<char> next) {
  return previous == '\n' || (previous == '\r' && next != '\n');
}

bool BeginsLine(int document_fd, std::int64_t offset, std::int64_t document_size) {
  if (offset == 0) {
    return true;
  }
  char around[2];
  const std::size_t wanted = offset < document_size ? 2 : 1;
  return pread(document_fd, around, wanted, offset - 1) == static_cast<ssize_t>(wanted) &&
         FollowsLineEnd(around[0], wanted == 2 ? std::optional<char>(around[1]) : std::nullopt);
}

bool IndexIsCurrent(const std::string& document_name, const std::string& index_name) {
  const std::optional<FileStamp> index = ReadFileStamp(index_name);
  const std::optional<FileStamp> document = ReadFileStamp(document_name);
  if (!index || !document || *index < *document) {
    return false;
  }
  // Non-blocking, so that a named pipe in either place is refused instead of waited for.
  const Descriptor document_fd(
      open(document_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const Descriptor index_fd(open(index_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return document_fd.valid() && index_fd.valid() &&
         IndexFitsDocument(document_fd.get(), index_fd.get());
}

namespace {

// BuildLineIndex, keeping the index it replaced open in replaced (none when there was none): the
// file system frees a file's blocks as its last descriptor closes, which for a large index takes
// milliseconds that need not pass before the document opens.
WriteResult BuildReplacing(const std::string& document_name, const std::string& index_name,
                           const FileFaults& faults, const StopTest& should_stop,
                           Descriptor& replaced, std::string& unopened) {
  WriteResult build;
  replaced.Reset();
  const Descriptor document(OpenForBuild(document_name, build.failure, unopened));
  if (!document.valid()) {
    return build;
  }
  // The index is made again from the document whenever it is in doubt, so it need not wait for
  // the disk.
  AtomicFile index(index_name, faults, AtomicFile::Flush::kToCache);
  if (!index.Create()) {
    unopened = index_name;
  } else {
    replaced.Reset(open(index.target().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    build.ok = WriteRecords(
                   document.get(), [&index](std::string_view bytes) { return index.Write(bytes); },
                   should_stop) &&
               index.Commit();
  }
  if (!build.ok && build.failure.empty()) {
    build.failure = index.failure().empty() ? std::strerror(errno) : index.failure();
  }
  if (!build.ok) {
    replaced.Reset();  // still in place: nothing to free
  }
  return build;
}

}  // namespace

WriteResult BuildLineIndex(const std::string& document_name, const std::string& index_name,
                           const StopTest& should_stop) {
  Descriptor replaced;  // closed here: nothing waits for its blocks to be freed
  std::string unopened;
  return BuildReplacing(document_name, index_name, {}, should_stop, replaced, unopened);
}

WriteResult WriteGrownIndex(const Document& document, const DocumentFiles& files) {
  if (!document.grown()) {
    return {true, ""};
  }
  AtomicFile index(files.index_file_name, files.faults, AtomicFile::Flush::kToCache);
  constexpr std::int64_t kChunk = std::int64_t{1} << 18;  // records copied at a time
  std::string chunk(static_cast<std::size_t>(kChunk) * kRecordSize, '\0');
  const std::int64_t records = std::int64_t{document.line_count()} + 1;
  bool ok = index.Create();
  for (std::int64_t first = 0; ok && first < records; first += kChunk) {
    const std::int64_t wanted = std::min(kChunk, records - first) * std::int64_t{kRecordSize};
    ok = document.ReadRecords(chunk.data(), first, wanted / std::int64_t{kRecordSize}) == wanted &&
         index.Write({chunk.data(), static_cast<std::size_t>(wanted)});
  }
  ok = ok && index.Commit();
  return {ok, ok ? "" : index.failure().empty() ? std::strerror(errno) : index.failure()};
}

IndexPlace ChooseIndexPlace(const DocumentFiles& files) {
  const std::string& beside = files.index_file_name;
  const std::string& stored = files.stored_index_file_name;
  if (MayReadBeside(beside, stored) && IndexIsCurrent(files.document_name, beside)) {
    return {beside, false};
  }
  switch (InstalledDocument(files.document_name) && !stored.empty() ? TargetKind::kRefused
                                                                    : ClassifyTarget(beside)) {
    case TargetKind::kWritable:
      return {beside, true};
    case TargetKind::kDiscard:
      return {"", true};
    case TargetKind::kRefused:
      break;
  }
  if (stored.empty()) {
    return {"", true};
  }
  if (StoreDirectoryTrusted(stored) && IndexIsCurrent(files.document_name, stored)) {
    return {stored, false};
  }
  const bool keepable =
      MakeStoreDirectory(stored) && ClassifyTarget(stored) == TargetKind::kWritable;
  return {keepable ? stored : "", true};
}

IndexBuild BuildIndexAt(const DocumentFiles& files, const IndexPlace& place,
                        const StopTest& should_stop) {
  IndexBuild build;
  if (place.name.empty()) {
    build.index_fd =
        BuildIndexInMemory(files.document_name, should_stop, build.failure, build.unopened);
  } else if (WriteResult written = BuildReplacing(files.document_name, place.name, files.faults,
                                                  should_stop, build.replaced, build.unopened);
             !written) {
    build.failure = std::move(written.failure);
  }
  return build;
}

std::string OpenIndexedDocument(OpenDocument& open, Document& document, const IndexPlace& place,
                                IndexBuild build) {
  const DocumentFiles& files = open.files;
  open.document_ready = place.name.empty()
                            ? document.Open(files.document_name, std::move(build.index_fd))
                            : document.Open(files.document_name, place.name);
  if (build.replaced.valid()) {
    document.CloseInBackground(std::move(build.replaced));
  }
  if (!open.document_ready) {
    return "could not open text file " + files.document_name +
           " or its index: " + std::strerror(errno);
  }
  open.line_count = document.line_count();
  return "";
}

}  // namespace velmorax
