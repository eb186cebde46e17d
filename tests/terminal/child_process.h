#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmorax::testing {

struct ProcessResult {
  int status = -1;  // the exit code, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

// Runs a program (looked up on PATH) with its arguments, standard input from /dev/null, and waits
// for it. The environment is the test's, less TMUX, with the given NAME=value settings over it.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& settings = {});

// Whether a program of that name is on PATH.
bool OnPath(std::string_view program);

}  // namespace velmorax::testing
