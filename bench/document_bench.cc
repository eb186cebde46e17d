// Benchmarks of the document store on the documents named on the command line:
//
//   velmorax_bench [--benchmark_...] DOCUMENT...
//
// For each document, named by its file name: build/ the line index, wc/ `wc -l` on the same file
// for comparison, open/ with a current index, fetch/ FetchLine on random lines, scan/ a forward
// LineScanner over every line. bench/compare.sh generates documents and prints a summary.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document_names.h"
#include "document/line_access.h"
#include "document/line_index.h"
#include "document/line_scan.h"
#include "platform/scripted_terminal.h"

extern char** environ;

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

std::int64_t SizeOf(const std::string& file) {
  return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

// A UI over a terminal that nobody sees, for the calls that may show a box.
struct QuietUi {
  ScriptedTerminal terminal;
  Console console{terminal};
  UiKit ui{console};
};

bool EnsureIndex(benchmark::State& state, const DocumentFiles& files) {
  QuietUi quiet;
  if (!IndexIsCurrent(files.document_name, files.index_file_name) &&
      !BuildLineIndex(quiet.ui, files.document_name, files.index_file_name).ok) {
    state.SkipWithError("cannot build the index");
    return false;
  }
  return true;
}

void BuildIndex(benchmark::State& state, const DocumentFiles& files) {
  QuietUi quiet;
  for (auto _ : state) {
    if (!BuildLineIndex(quiet.ui, files.document_name, files.index_file_name).ok) {
      state.SkipWithError("cannot build the index");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(files.document_name));
}

void CountLinesWithWc(benchmark::State& state, const DocumentFiles& files) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "wc";
  std::string option = "-l";
  std::string document = files.document_name;
  char* argv[] = {program.data(), option.data(), document.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("wc -l failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(state.iterations() * SizeOf(files.document_name));
}

void OpenWithCurrentIndex(benchmark::State& state, const DocumentFiles& files) {
  if (!EnsureIndex(state, files)) {
    return;
  }
  QuietUi quiet;
  for (auto _ : state) {
    Document document;
    ProgramState program_state;
    program_state.files = files;
    PrepareDocument(quiet.ui, program_state, document);
    if (!program_state.document_ready || program_state.index_rebuilt) {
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
  std::uniform_int_distribution<LineNumber> line(1, document.line_count() + 1);
  std::vector<LineNumber> lines(1 << 16);
  for (LineNumber& n : lines) {
    n = line(random);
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
    LineScanner scan(document, 1, ScanDirection::kForward);
    LineNumber n = 0;
    std::string_view text;
    while (scan.Next(n, text)) {
      benchmark::DoNotOptimize(text);
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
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
    benchmark::RegisterBenchmark(("build/" + label).c_str(), BuildIndex, files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("wc/" + label).c_str(), CountLinesWithWc, files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("open/" + label).c_str(), OpenWithCurrentIndex, files)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("fetch/" + label).c_str(), FetchRandomLines, files)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("scan/" + label).c_str(), ScanForward, files)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
