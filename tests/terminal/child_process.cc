/*
 * Runs a program to its end and collects what it writes and how it ended. The child gets its
 * output pipes and an edited copy of the environment; the parent then closes its own write ends,
 * reads both pipes until they close, and only after that waits for the exit status. That order
 * matters: a child blocked on a full pipe would never exit. A separate search of PATH tells
 * whether a program can be run at all.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace velmorax::testing {
namespace {

// A setting without "=" counts as a name as a whole, since find then gives npos.
std::string_view NameOf(std::string_view setting) { return setting.substr(0, setting.find('=')); }

// Inherited entries that a setting names are left out, not just followed by the new one, so
// TERM=vt100 in settings leaves no second TERM. A TMUX given in settings is still added.
std::vector<std::string> Environment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view name = NameOf(*e);
    bool replaced = name == "TMUX";
    for (const std::string& s : settings) {
      replaced = replaced || NameOf(s) == name;
    }
    if (!replaced) {
      env.emplace_back(*e);
    }
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged while
// they are in use. The closing null marks the end of the array for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their ends without letting either fill up.
void Drain(int out_fd, int err_fd, ProcessResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // A failed poll, as when a signal interrupts it, is simply tried again.
    if (poll(fds, 2, -1) < 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN, because a closed pipe may report only POLLHUP. poll
      // skips the negative descriptor of a finished pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& settings) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the pipes' original descriptors out of the program; the copies made by
  // dup2 stay open in it.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(settings);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> env_pointers = Pointers(env);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(),
                             env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, the pipes would never reach their end and Drain would not
  // return.
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult result;
  Drain(out_pipe[0], err_pipe[0], result);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    std::string_view dir = dirs.substr(0, dirs.find(':'));
    if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) {
      return true;
    }
    // Drops the entry and its colon; the last entry has no colon, so the count is capped at what
    // is left.
    dirs.remove_prefix(std::min(dirs.size(), dir.size() + 1));
  }
  return false;
}

}  // namespace velmorax::testing
