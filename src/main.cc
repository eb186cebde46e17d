/*
 * Starts the reader from the command line. It answers the help and version options, checks which
 * standard streams are terminals, and moves piped text to a descriptor of its own before the
 * curses terminal opens, so that standard input can deliver keys. RunProgram then does the work,
 * and its result, or an exception, becomes the exit code and at most one line on standard error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/curses_terminal.h"
#include "platform/descriptor.h"
#include "shell/program.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmorax [document-name-or-pattern] [-Q] [-L<line>] [-B] [-W]\n"
    "       command | velmorax [- [-L<line>] [-B] [-W]]\n"
    "Reads a large plain-text document, with chapter stops, keywords, bookmarks and search.\n"
    "\n"
    "  document-name-or-pattern  the document (also tried with .DOC and .TXT), or a pattern\n"
    "                            with * and ? to choose from; without it, every file here,\n"
    "                            or the text piped in\n"
    "  -          the text piped in (standard input), first before options; nothing of\n"
    "             it is kept\n"
    "  -Q         do not save the annotation file; an index built in this run is deleted\n"
    "  -L<line>   start at that line\n"
    "  -B         monochrome colours\n"
    "  -W         wrap long lines onto the rows below (Ctrl-W switches)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Options follow the document name, or the - of the text piped in.\n";

// Moves the piped text off standard input, where the keys are to come from the terminal.
// Returns the descriptor of the text, or -1 with why not.
int TakePipedInput(std::string& failure) {
  // The copy gets descriptor 3 or higher, so it never takes the place of a standard stream, even
  // of a closed one, and it is not passed on to programs that are executed.
  const int text = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (text < 0 && errno == EBADF) {
    failure = "nothing piped in: standard input is closed";
    return -1;
  }
  // When the copy failed, /dev/tty is not opened, and the message below gives the reason that
  // fcntl left in errno.
  const velmorax::Descriptor keys(text < 0 ? -1 : open("/dev/tty", O_RDWR | O_CLOEXEC));
  if (!keys.valid() || dup2(keys.get(), STDIN_FILENO) < 0) {
    failure = std::string("no terminal to read keys from: ") + std::strerror(errno);
    return -1;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Curses takes its character encoding from the locale, so this must come before the terminal is
  // opened.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  // Counts only as the sole argument, and comes before the terminal checks so that the help can be
  // piped or sent to a file.
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("velmorax %s\n", velmorax::kVersion);
    return 0;
  }
  // Text piped in, with no document named or with "-", is the document.
  const bool piped = args.empty() ? !isatty(STDIN_FILENO) : args[0] == "-";
  // Checked before any piped text is taken, so a refused start leaves standard input as it was.
  if (!isatty(STDOUT_FILENO)) {
    std::fputs("velmorax: standard output must be a terminal\n", stderr);
    return 1;
  }
  // A lone option is a document's name, so the text piped in needs its "-" before options.
  if (!piped && !isatty(STDIN_FILENO)) {
    std::fputs(
        "velmorax: standard input must be a terminal when a document is named; for the text "
        "piped in with options, put - first: command | velmorax - [-L<line>] [-B]\n",
        stderr);
    return 1;
  }
  int document_input = velmorax::kNamedDocument;
  if (piped) {
    // Reached only with "-", since without arguments piped already means that standard input is no
    // terminal.
    if (isatty(STDIN_FILENO)) {
      std::fputs("velmorax: nothing piped in: standard input is the terminal\n", stderr);
      return 1;
    }
    std::string failure;
    document_input = TakePipedInput(failure);
    if (document_input < 0) {
      std::fprintf(stderr, "velmorax: %s\n", failure.c_str());
      return 1;
    }
  }
  velmorax::RunResult result;
  try {
    // The terminal belongs to the outer try block, so leaving that block, normally or by an
    // exception, destroys it before the message is printed.
    std::unique_ptr<velmorax::Terminal> terminal = velmorax::OpenCursesTerminal();
    try {
      result = velmorax::RunProgram(*terminal, args, document_input);
    } catch (const velmorax::TerminalHangup& hangup) {
      // Follows the shell's convention for a process ended by a signal: SIGHUP, number 1, gives
      // 129. No message is set.
      result.exit_code = 128 + hangup.signal_number;
    }
  } catch (const std::exception& error) {
    // Also catches a failure to open the terminal, which happens outside the inner try.
    result = {1, error.what()};
  }
  // The terminal is given back by now, so the line stays in view after the program.
  if (!result.message.empty()) {
    std::fprintf(stderr, "velmorax: %s\n", result.message.c_str());
  }
  return result.exit_code;
}
