/*
 * Runs code in a forked child, so that a hang, a crash or a change of user stays there.
 * RunGuarded's child sends its record through a pipe, the bells and the message as a line each and
 * then the screens, and its result as the exit code. The parent's own terminal never sees the run,
 * so tests have to look at the Outcome.
 */
#include "testing/guarded_run.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "testing/screen_text.h"

namespace velmorax::testing {
namespace {

// Longer than any run here takes under the sanitizers.
constexpr unsigned kHangSeconds = 60;

bool BecomeOtherUser() {
  if (geteuid() != 0) {
    return true;
  }
  // The groups go first: once setuid has given up root, the process may no longer change them.
  return setgroups(0, nullptr) == 0 && setgid(kOtherUserId) == 0 && setuid(kOtherUserId) == 0;
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool AsOtherUser(const std::function<bool()>& act) {
  const pid_t child = fork();
  if (child == 0) {
    _exit(BecomeOtherUser() && act() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

Outcome RunGuarded(ScriptedTerminal& terminal, Program& program, RunAs as) {
  int report[2];
  if (pipe(report) != 0) {
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    alarm(kHangSeconds);
    if (as == RunAs::kOtherUser && !BecomeOtherUser()) {
      _exit(kScriptRanOut + 1);
    }
    RunResult result{kScriptRanOut, ""};
    try {
      result = RunProgram(program);
    } catch (const ScriptExhausted&) {
    }
    // Bells, the message and the screens, each of the first two on a line of its own.
    WriteAll(report[1],
             std::to_string(terminal.bells()) + "\n" + result.message + "\n" + ShownText(terminal));
    _exit(result.exit_code);
  }
  // Closed here, or the read loop would never see the end of the pipe.
  close(report[1]);
  std::string text;
  char buffer[65536];
  // Reading comes before waitpid, since a child with more output than the pipe holds blocks until
  // it is read.
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome;
  outcome.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::size_t end_of_bells = text.find('\n');
  const std::size_t end_of_message =
      end_of_bells == std::string::npos ? std::string::npos : text.find('\n', end_of_bells + 1);
  // A child killed before its report leaves fewer than two line ends, and the fields keep their
  // defaults.
  if (end_of_message != std::string::npos) {
    outcome.bells = std::stoi(text.substr(0, end_of_bells));
    outcome.message = text.substr(end_of_bells + 1, end_of_message - end_of_bells - 1);
    outcome.shown = text.substr(end_of_message + 1);
  }
  return outcome;
}

}  // namespace velmorax::testing
