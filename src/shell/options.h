#pragma once

#include <string>
#include <vector>

#include "shell/program_state.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Applies the options -Q, -L<n>, -B and -W among the parameters, in order. Called only when there
// are two or more parameters; the first one is examined too and counts only if it begins with "-".
void ApplyOptions(const std::vector<std::string>& args, ProgramState& state, UiKit& ui);
// Applies parameter number n (1-based).
void ApplyOption(const std::vector<std::string>& args, std::size_t n, ProgramState& state,
                 UiKit& ui);

}  // namespace velmorax
