#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/curses_terminal.h"
#include "shell/program.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmorax [document-name-or-pattern] [-Q] [-L<line>] [-B]\n"
    "Reads a large plain-text document, with chapter stops, keywords, bookmarks and search.\n"
    "\n"
    "  document-name-or-pattern  the document (also tried with .DOC and .TXT), or a pattern\n"
    "                            with * and ? to choose from; without it, every file here\n"
    "  -Q         do not save the annotation file; an index built in this run is deleted\n"
    "  -L<line>   start at that line\n"
    "  -B         monochrome colours\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Options follow the document name.\n";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("velmorax %s\n", velmorax::kVersion);
    return 0;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("velmorax: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  velmorax::RunResult result;
  try {
    std::unique_ptr<velmorax::Terminal> terminal = velmorax::OpenCursesTerminal();
    try {
      result = velmorax::RunProgram(*terminal, args);
    } catch (const velmorax::TerminalHangup& hangup) {
      result.exit_code = 128 + hangup.signal_number;
    }
  } catch (const std::exception& error) {
    result = {1, error.what()};
  }
  // The terminal is given back by now, so the line stays in view after the program.
  if (!result.message.empty()) {
    std::fprintf(stderr, "velmorax: %s\n", result.message.c_str());
  }
  return result.exit_code;
}
