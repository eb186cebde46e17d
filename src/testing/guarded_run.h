#pragma once

#include <functional>
#include <string>

#include "platform/scripted_terminal.h"
#include "shell/program.h"

namespace velmorax::testing {

// A whole run in a child process, so that a hang fails the test instead of stopping it.
struct Outcome {
  bool hung = false;
  int code = -1;  // the exit code, or 200 when the key script ran out
  int bells = 0;
  std::string message;  // what the run left for standard error
  std::string shown;    // every screen read at a key

  bool Shows(const std::string& text) const { return shown.find(text) != std::string::npos; }
};

// Who the child runs as. kOtherUser is an ordinary user who owns none of the test's files: the
// user "nobody" when the test runs as root, the test's own user otherwise (a test then takes
// away its write permissions itself).
enum class RunAs { kSelf, kOtherUser };

inline constexpr int kScriptRanOut = 200;
// The user and group of kOtherUser under root.
inline constexpr unsigned kOtherUserId = 65534;

// Does act in a child process as kOtherUser, as a hostile user would; whether act returned true.
bool AsOtherUser(const std::function<bool()>& act);

// Runs program, made over terminal, in a child process.
Outcome RunGuarded(ScriptedTerminal& terminal, Program& program, RunAs as = RunAs::kSelf);

}  // namespace velmorax::testing
