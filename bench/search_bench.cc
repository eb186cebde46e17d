// The text search against grep on the documents named on the command line:
//
//   velmorax_search_bench [--benchmark_...] WORD DOCUMENT...
//
// For each document, named by its file name: search/ a Global SearchLines for WORD behind its
// progress box, over a terminal that reads the clock and tests the keyboard as the curses back
// end does; grep/ `grep -c -i -F WORD` on the same file. WORD should occur nowhere, so that all
// read the whole document. bench/compare.sh generates the documents and prints the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "document/document_names.h"
#include "document/line_access.h"
#include "document/line_index.h"
#include "platform/console.h"
#include "search/search_engine.h"
#include "ui/ui_kit.h"

extern char** environ;

namespace velmorax {
namespace {

std::int64_t ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// A terminal that nobody sees but that costs what the real one costs during a scan: its clock,
// and the key test that looks at standard input at most once a clock tick.
class QuietTerminal : public Terminal {
 public:
  QuietTerminal() = default;
  int Rows() const override { return 25; }
  void Present(const Screen&, const CursorState&) override { ++presents_; }
  Event ReadEvent() override { return Event::Key(Plain(' ')); }
  bool KeyWaiting() override {
    if (--tests_until_clock_ > 0) {
      return false;
    }
    tests_until_clock_ = 64;
    const std::int64_t now = ClockMs(CLOCK_MONOTONIC_COARSE);
    if (now == last_poll_ms_) {
      return false;
    }
    last_poll_ms_ = now;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, 0);
    return false;
  }
  void Delay(int) override {}
  void Bell() override {}
  void Tone(int, int) override {}
  std::int64_t NowMs() override { return ClockMs(CLOCK_MONOTONIC_COARSE); }
  int presents() const { return presents_; }

 private:
  std::int64_t last_poll_ms_ = 0;
  int tests_until_clock_ = 0;
  int presents_ = 0;
};

std::int64_t SizeOf(const std::string& file) {
  return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

void Search(benchmark::State& state, const std::string& word, const std::string& name) {
  std::string document_name = name;
  const std::string index_name = SiblingName(document_name, ".ARI");
  QuietTerminal terminal;
  Console console(terminal);
  UiKit ui(console);
  Document document;
  if (!BuildLineIndex(ui, name, index_name).ok || !document.Open(name, index_name)) {
    state.SkipWithError("cannot open the document");
    return;
  }
  for (auto _ : state) {
    LineNumber line = 1;
    if (SearchLines(ui, document, SearchMode::Global, word, false, line)) {
      state.SkipWithError("the word occurs in the document");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(name));
  state.counters["lines"] = document.line_count();
  state.counters["presents"] =
      benchmark::Counter(terminal.presents(), benchmark::Counter::kAvgIterations);
}

void Grep(benchmark::State& state, const std::string& word, const std::string& name) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "grep";
  std::string options = "-c";
  std::string ignore_case = "-i";
  std::string fixed = "-F";
  std::string pattern = word;
  std::string file = name;
  char* argv[] = {program.data(), options.data(), ignore_case.data(), fixed.data(), pattern.data(),
                  file.data(),    nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    // grep answers 1 when no line matched.
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("grep failed or found the word");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(state.iterations() * SizeOf(name));
}

}  // namespace
}  // namespace velmorax

int main(int argc, char** argv) {
  using namespace velmorax;
  benchmark::Initialize(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--benchmark_...] WORD DOCUMENT...\n", argv[0]);
    return 2;
  }
  const std::string word = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string name = std::filesystem::absolute(argv[i]).string();
    const std::string label = std::filesystem::path(argv[i]).filename().string();
    benchmark::RegisterBenchmark(("search/" + label).c_str(), Search, word, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("grep/" + label).c_str(), Grep, word, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
