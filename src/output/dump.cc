#include "output/dump.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "document/document_names.h"
#include "document/scan_progress.h"

namespace velmorax {
namespace {

// The print spooler, started without a shell; it reads the dump from its standard input.
constexpr const char* kSpooler = "lp";
// Lines are gathered into blocks of about this many bytes before they are written.
constexpr std::size_t kWriteBlock = 1 << 16;

// The name with links and "." and ".." resolved as far as it exists.
std::filesystem::path Resolved(const std::string& name) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(name, error);
  return error ? std::filesystem::path(name) : resolved;
}

}  // namespace

std::string ExpandHome(std::string name) {
  if (name.starts_with("~/")) {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
      name.replace(0, 1, home);
    }
  }
  return name;
}

bool IsOwnFile(const std::string& name, const DocumentFiles& own) {
  const std::filesystem::path target = Resolved(name);
  for (const std::string* file : {&own.document_name, &own.annotation_file_name,
                                  &own.index_file_name, &own.stored_annotation_file_name,
                                  &own.stored_index_file_name, &own.stored_anchor_file_name}) {
    if (!file->empty() && (Resolved(*file) == target || SameFile(*file, name))) {
      return true;
    }
  }
  return false;
}

bool OpenDump(const DumpDestination& destination, const DocumentFiles& own, OutputFile& output) {
  if (destination.name == kPrinterName) {
    return output.OpenPipe({kSpooler});
  }
  return !IsOwnFile(destination.name, own) &&
         output.Open(destination.name,
                     destination.append ? OutputFile::Mode::kAppend : OutputFile::Mode::kOverwrite);
}

std::optional<LineRange> ChapterRange(Annotations& notes, ChapterSortMode& mode, LineNumber current,
                                      LineCount line_count) {
  // Sorted by line already unless by title: sorting again could reorder stops of one line.
  if (mode == ChapterSortMode::ByTitle) {
    mode = ChapterSortMode::ByLine;
    SortAllChapters(notes, mode);
  }
  int k = 0;
  while (k < notes.chapter_count && notes.chapters[k + 1].line <= current) {
    ++k;
  }
  if (k == 0) {
    return std::nullopt;
  }
  const LineNumber last =
      k == notes.chapter_count ? LastLine(line_count) : notes.chapters[k + 1].line - 1;
  return LineRange{notes.chapters[k].line, last};
}

bool WriteLines(WorkControl& work, const Document& document, LineRange range, OutputFile& output) {
  std::string block;
  bool written = true;
  const auto put = [&](std::string_view bytes) {
    block += bytes;
    if (block.size() >= kWriteBlock) {
      written = written && output.Write(block);
      block.clear();
    }
  };
  // A line whole, however long, as the document has it.
  WholeLines lines(document, range.first);
  const auto add_line = [&] {
    std::string_view piece;
    for (bool last = false; !last && written && lines.Next(piece, last);) {
      put(piece);
    }
    put("\r\n");
    return written;
  };
  // The lines of the document in one sequential pass; those past its end are empty.
  const std::uint64_t in_document =
      std::min<std::uint64_t>(range.last.value(), document.line_count() + 1);
  const std::uint64_t past_document = std::max<std::uint64_t>(range.first.value(), in_document + 1);
  ScanRequest request;
  request.first = range.first;
  request.limit = LineNumber{static_cast<std::uint32_t>(past_document)};
  request.progress_text = "Writing line ";
  const ScanResult scan =
      ScanLinesWithProgress(work, document, request, [&](LineNumber, std::string_view) {
        return add_line() ? ScanStep::kContinue : ScanStep::kStop;
      });
  if (scan.stopped_by_key || output.stopped()) {
    // What was written ends with a whole line; the spooler is not waited for.
    output.Stop();
    return true;
  }
  for (std::uint64_t n = past_document; written && n <= range.last.value(); ++n) {
    put("\r\n");
  }
  return written && output.Write(block);
}

}  // namespace velmorax
