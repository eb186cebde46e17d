/*
 * Runs a command in a tmux server of its own, through a generated script that stores the terminal
 * settings, standard error and exit status in files. Keys and bytes go in through send-keys, and
 * the screen comes back from capture-pane as plain rows or as cells parsed from SGR sequences. The
 * status file appears last, so its presence tells that the other records can be read. Sending
 * input does not wait for the program to react, so callers poll with WaitUntil before they look at
 * the screen.
 */
#include "tmux_session.h"

#include <signal.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace velmorax::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{25};

// Single quotes keep everything literal but the quote itself, so each one closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Applies the parameters of one SGR sequence to the style of the cells that follow.
void ApplySgr(std::string_view parameters, PaneCell& style) {
  std::vector<int> numbers;
  std::istringstream in{std::string(parameters)};
  for (std::string field; std::getline(in, field, ';');) {
    numbers.push_back(field.empty() ? 0 : std::stoi(field));
  }
  // ESC[m has no fields to split, yet means a reset just as ESC[0m does.
  if (numbers.empty()) {
    numbers.push_back(0);
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      style = PaneCell{};
    } else if (n == 1) {
      style.bold = true;
    } else if (n == 22) {
      style.bold = false;
    } else if (n == 7) {
      style.reverse = true;
    } else if (n == 27) {
      style.reverse = false;
    } else if (n >= 30 && n <= 37) {
      style.fg = n - 30;
    } else if (n >= 90 && n <= 97) {
      // Bright colours follow the eight plain ones: 93 gives 93 - 90 + 8 = 11.
      style.fg = n - 90 + 8;
    } else if (n == 39) {
      style.fg = -1;
    } else if (n >= 40 && n <= 47) {
      style.bg = n - 40;
    } else if (n >= 100 && n <= 107) {
      style.bg = n - 100 + 8;
    } else if (n == 49) {
      style.bg = -1;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? style.fg : style.bg) = numbers[i + 2];
      // In 38;5;11 the 5 and the 11 belong to the 38; read as codes of their own they could change
      // the style.
      i += 2;
    }
  }
}

// One row of capture-pane -e: UTF-8 characters and SGR sequences, the style carried on.
std::vector<PaneCell> ParseRow(std::string_view row, PaneCell& style) {
  std::vector<PaneCell> cells;
  for (std::size_t i = 0; i < row.size();) {
    auto b = static_cast<unsigned char>(row[i]);
    if (b == 0x1B && i + 1 < row.size() && row[i + 1] == '[') {
      std::size_t end =
          row.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      // A sequence without its final letter ends the row; the cells read so far are kept.
      if (end == std::string_view::npos) {
        break;
      }
      if (row[end] == 'm') {
        ApplySgr(row.substr(i + 2, end - i - 2), style);
      }
      i = end + 1;
    } else if (b < 0x20) {
      ++i;  // charset shifts and the like
    } else {
      // The lead byte gives the length of the UTF-8 character: ◄ starts with 0xE2, so three bytes
      // make one cell. A stray continuation byte counts as one, which keeps the loop moving.
      std::size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      PaneCell cell = style;
      cell.text = std::string(row.substr(i, length));
      cells.push_back(cell);
      i += length;
    }
  }
  return cells;
}

}  // namespace

TmuxSession::TmuxSession(const std::filesystem::path& dir, const std::vector<std::string>& command,
                         const Options& options)
    : socket_((files_.path() / "tmux").string()) {
  auto file = [this](const char* name) { return ShellQuoted((files_.path() / name).string()); };
  std::string program;
  for (const std::string& word : command) {
    program += ShellQuoted(word) + " ";
  }
  std::string script = "cd " + ShellQuoted(dir.string()) + " || exit 1\n";
  script += "export TERM=" + ShellQuoted(options.term) + " LANG=C.UTF-8\n";
  script += "unset LC_ALL LC_CTYPE LANGUAGE COLUMNS LINES\n";
  script += "ulimit -c 0\n";  // a signal that dumps core leaves nothing behind
  script += "stty -g > " + file("tty-before") + "\n";
  // In a subshell, so that the shell's word on a signal ("Aborted") stays out of the program's.
  script += "(" + program + ") 2> " + file("stderr") + "\n";
  // The shell reports a program ended by signal n as 128 + n, so SIGTERM (15) is recorded as 143.
  script += "echo $? > " + file("status.part") + "\n";
  script += "stty -g > " + file("tty-after") + "\n";
  script += "stty -a > " + file("stty-a") + "\n";
  script += "mv " + file("status.part") + " " + file("status") + "\n";  // the records are complete
  // Keeps the pane open after the program has ended, so that its screen and flags can still be
  // queried.
  script += "exec sleep 600\n";
  files_.Write("run.sh", script);
  ProcessResult started = Tmux({"new-session", "-d", "-x", std::to_string(options.columns), "-y",
                                std::to_string(options.rows), "exec /bin/sh " + file("run.sh")});
  if (started.status != 0) {
    throw std::runtime_error("tmux did not start: " + started.err);
  }
}

TmuxSession::~TmuxSession() { Close(); }

// Ends the whole server, and with it the pane that sleep holds open.
void TmuxSession::Close() { Tmux({"kill-server"}); }

ProcessResult TmuxSession::Tmux(std::vector<std::string> args) {
  // The socket keeps this server apart from any other tmux on the machine, and /dev/null keeps a
  // user's configuration out of it.
  args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
  return RunProcess(args, {"LANG=C.UTF-8"});
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "0", "--"};  // "-1" is a key, not a flag
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
  for (char c : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto b = static_cast<unsigned char>(c);
    // Each byte becomes two hex digits: ESC is 1b. The cast above matters where char is signed, as
    // a byte from 0x80 up would give a negative index.
    args.push_back({kHex[b >> 4], kHex[b & 15]});
  }
  Tmux(args);
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

pid_t TmuxSession::ProgramPid() {
  // The program is the last of the pane shell's line of descendants.
  pid_t pid = std::stoi(Format("#{pane_pid}"));
  // Follows the first child at each step until a process has none. Call it once the program has
  // drawn something; before it starts, the walk ends at a shell.
  for (pid_t child = 0;; pid = child) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    if (!(children >> child)) {
      break;
    }
  }
  return pid;
}

void TmuxSession::SignalProgram(int signal_number) { kill(ProgramPid(), signal_number); }

std::vector<std::string> TmuxSession::Rows() { return Lines(Tmux({"capture-pane", "-p"}).out); }

std::vector<std::vector<PaneCell>> TmuxSession::Cells() {
  // Declared outside the loop because tmux carries a style over from one row to the next without
  // repeating it.
  PaneCell style;
  std::vector<std::vector<PaneCell>> rows;
  auto width = static_cast<std::size_t>(std::stoi(Format("#{pane_width}")));
  for (const std::string& line : Lines(Tmux({"capture-pane", "-p", "-e", "-N"}).out)) {
    rows.push_back(ParseRow(line, style));
    // Pads short rows to the pane's width, so that a column can be indexed even where tmux
    // captured nothing; captured tells such cells apart.
    rows.back().resize(width, PaneCell{.captured = false});
  }
  return rows;
}

std::string TmuxSession::Format(std::string_view format) {
  std::string out = Tmux({"display-message", "-p", "-t", "0", std::string(format)}).out;
  return out.substr(0, out.find('\n'));
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool TmuxSession::Shows(std::string_view text) {
  for (const std::string& row : Rows()) {
    if (row.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::optional<int> TmuxSession::ExitStatus() const {
  std::string status = files_.Read("status");
  // An empty optional means that no status is recorded yet, which differs from a recorded 0: test
  // for a value, not for zero.
  return status.empty() ? std::nullopt : std::optional(std::stoi(status));
}

bool TmuxSession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it is tried at least once even with a limit of
  // zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace velmorax::testing
