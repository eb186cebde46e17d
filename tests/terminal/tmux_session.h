#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "testing/temp_dir.h"

namespace velmorax::testing {

// One cell of the pane as tmux shows it.
struct PaneCell {
  std::string text = " ";  // the character, UTF-8
  int fg = -1;             // colour number, -1 for the terminal's default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  // Whether tmux reported the cell. It leaves out the end of a row that was only cleared, whose
  // colours it then does not tell; such cells read as blanks in the default colours.
  bool captured = true;
};

// A program in a detached tmux session with a server of its own, typed at and read as a user at
// the terminal would. The shell around it records the terminal settings before and after it and
// its exit status and keeps its standard error, then stays so that the terminal can be looked at
// afterwards.
class TmuxSession {
 public:
  static constexpr std::chrono::milliseconds kPatience{10000};

  struct Options {
    std::string term = "xterm-256color";
    int columns = 80;
    int rows = 25;
  };

  static bool Available() { return OnPath("tmux"); }

  // Runs command (program and arguments) in dir with LANG=C.UTF-8 and TERM=options.term.
  TmuxSession(const std::filesystem::path& dir, const std::vector<std::string>& command,
              const Options& options);
  TmuxSession(const std::filesystem::path& dir, const std::vector<std::string>& command)
      : TmuxSession(dir, command, Options{}) {}
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's names: "x", "Down", "F5", "C-c", "M-x".
  void SendKeys(const std::vector<std::string>& keys);
  // Bytes as the terminal would send them, such as a mouse report.
  void SendBytes(std::string_view bytes);
  // Gives the window another size, as a user dragging its corner.
  void Resize(int columns, int rows);
  // Sends a signal to the program (the pane shell's child) by its process id.
  void SignalProgram(int signal_number);
  // The program's process id, to signal it later without asking tmux again.
  pid_t ProgramPid();
  // Closes the terminal, as a user closing its window: the program gets SIGHUP and loses its
  // terminal, and the shell around it goes too, so no exit status is recorded.
  void Close();

  std::vector<std::string> Rows();
  // The pane cell by cell with colours, top row first, each row as wide as the pane.
  std::vector<std::vector<PaneCell>> Cells();
  // A tmux format of the pane, as "#{cursor_flag}".
  std::string Format(std::string_view format);

  // Whether text shows somewhere on the pane.
  bool Shows(std::string_view text);
  // The program's exit status (128 + signal for a signal) once it has ended.
  std::optional<int> ExitStatus() const;

  // Waits until done() is true; whether it became true in time.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);
  bool WaitForText(std::string_view text) {
    return WaitUntil([&] { return Shows(text); });
  }
  std::optional<int> WaitForExit() {
    WaitUntil([&] { return ExitStatus().has_value(); });
    return ExitStatus();
  }

  // What the shell recorded with stty -g before and after the program, and stty -a after it.
  std::string TtyBefore() const { return files_.Read("tty-before"); }
  std::string TtyAfter() const { return files_.Read("tty-after"); }
  std::string TtyAfterReadable() const { return files_.Read("stty-a"); }
  // What the program wrote to its standard error.
  std::string ErrorOutput() const { return files_.Read("stderr"); }

 private:
  ProcessResult Tmux(std::vector<std::string> args);

  TempDir files_;  // the script, the records and the server's socket
  std::string socket_;
};

}  // namespace velmorax::testing
