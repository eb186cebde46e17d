// Benchmarks of the document store on the documents named on the command line, for what has no
// peer to run beside it (bench/compare.sh times the index build and the search through the
// whole program, beside wc and grep):
//
//   velmorax_bench [--benchmark_...] DOCUMENT...
//
// For each document, named by its file name: open/ with a current index, fetch/ FetchLine on
// random lines, scan/ a forward LineScanner over every line, blockscan/ one pass of the block
// search over every line for a word it does not hold (WORD, interpretation), reanchor/ finding
// 500 chapter stops and the current line again after 37 lines went in front of each (the pass
// over the document that a revised text costs), reanchor-edited/ the same with a neighbour of
// every tenth edited.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "annotations/anchors.h"
#include "document/block_scan.h"
#include "document/document_names.h"
#include "document/line_access.h"
#include "document/line_index.h"
#include "document/line_scan.h"
#include "platform/scripted_terminal.h"
#include "shell/document_start.h"

namespace velmorax {
namespace {

DocumentFiles FilesOf(const std::string& document) {
  DocumentFiles files;
  files.document_name = document;
  std::string name = document;
  files.annotation_file_name = SiblingName(name, ".ARD");
  files.index_file_name = SiblingName(name, ".ARI");
  return files;
}

// A UI over a terminal that nobody sees, for the calls that may show a box.
struct QuietUi {
  ScriptedTerminal terminal;
  Console console{terminal};
  UiKit ui{console};
};

bool EnsureIndex(benchmark::State& state, const DocumentFiles& files) {
  if (!IndexIsCurrent(files.document_name, files.index_file_name) &&
      !BuildLineIndex(files.document_name, files.index_file_name).ok) {
    state.SkipWithError("cannot build the index");
    return false;
  }
  return true;
}

void OpenWithCurrentIndex(benchmark::State& state, const DocumentFiles& files) {
  if (!EnsureIndex(state, files)) {
    return;
  }
  QuietUi quiet;
  for (auto _ : state) {
    Document document;
    OpenDocument open;
    open.files = files;
    PrepareDocument(quiet.ui, open, document);
    if (!open.document_ready || open.index_rebuilt) {
      state.SkipWithError("the index was not used as it was");
      break;
    }
  }
}

void FetchRandomLines(benchmark::State& state, const DocumentFiles& files) {
  Document document;
  if (!EnsureIndex(state, files) || !document.Open(files.document_name, files.index_file_name)) {
    return;
  }
  std::mt19937 random(1);
  std::uniform_int_distribution<std::uint32_t> line(1, document.line_count() + 1);
  std::vector<LineNumber> lines(1 << 16);
  for (LineNumber& n : lines) {
    n = LineNumber{line(random)};
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FetchLine(document, lines[i++ % lines.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}

void ScanForward(benchmark::State& state, const DocumentFiles& files) {
  Document document;
  if (!EnsureIndex(state, files) || !document.Open(files.document_name, files.index_file_name)) {
    return;
  }
  std::int64_t lines = 0;
  for (auto _ : state) {
    LineScanner scan(document, kFirstLine, ScanDirection::kForward);
    LineNumber n = kNoLine;
    std::string_view text;
    while (scan.Next(n, text)) {
      benchmark::DoNotOptimize(text);
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
}

void BlockScanOnce(benchmark::State& state, const DocumentFiles& files) {
  Document document;
  if (!EnsureIndex(state, files) || !document.Open(files.document_name, files.index_file_name)) {
    return;
  }
  const char* word = std::getenv("WORD");
  const TextMatcher matcher(word != nullptr ? word : "interpretation", false, document.encoding());
  for (auto _ : state) {
    HitScanner scan(document, kFirstLine, LastLine(document.line_count()) + 1,
                    ScanDirection::kForward, matcher);
    LineNumber n = kNoLine;
    while (scan.Next(n) != HitStep::kDone) {
      benchmark::DoNotOptimize(n);
    }
  }
}

// edited_every: each so many anchors has a neighbour that no longer matches, as if it had been
// edited, so that no line scores 4 for it; 0 for none.
void ReanchorAfterAnInsert(benchmark::State& state, const DocumentFiles& files,
                           std::uint32_t edited_every) {
  Document document;
  if (!EnsureIndex(state, files) || !document.Open(files.document_name, files.index_file_name)) {
    return;
  }
  // Anchors taken where the lines are now, as if they had stood 37 lines further up: none is
  // in place, so the whole document is read.
  std::vector<Anchor> anchors;
  const LineCount lines = document.line_count();
  for (std::uint32_t k = 0; k <= 500; ++k) {
    const LineNumber line{std::max<std::uint32_t>(1, lines / 502 * (k + 1))};
    anchors.push_back({k == 0 ? AnchorKind::kCurrentLine : AnchorKind::kChapter,
                       line > 37_line ? line - 37 : line + 1,
                       AnchorOf(document, line),
                       {},
                       0});
    if (edited_every != 0 && k % edited_every == edited_every - 1) {
      anchors.back().at.neighbours[3] ^= 1;
    }
  }
  std::int64_t found = 0;
  for (auto _ : state) {
    const auto lines_found = FindAnchoredLines(document, anchors);
    found = lines_found ? std::count_if(lines_found->begin(), lines_found->end(),
                                        [](const auto& line) { return line.has_value(); })
                        : -1;
  }
  state.counters["found"] = static_cast<double>(found);
}

}  // namespace
}  // namespace velmorax

int main(int argc, char** argv) {
  using namespace velmorax;
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--benchmark_...] DOCUMENT...\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    DocumentFiles files = FilesOf(std::filesystem::absolute(argv[i]).string());
    std::string label = std::filesystem::path(argv[i]).filename().string();
    benchmark::RegisterBenchmark(("open/" + label).c_str(), OpenWithCurrentIndex, files)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("fetch/" + label).c_str(), FetchRandomLines, files)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("scan/" + label).c_str(), ScanForward, files)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("blockscan/" + label).c_str(), BlockScanOnce, files)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("reanchor/" + label).c_str(), ReanchorAfterAnInsert, files, 0U)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("reanchor-edited/" + label).c_str(), ReanchorAfterAnInsert, files,
                                 10)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
