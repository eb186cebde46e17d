#pragma once

#include <optional>
#include <string>

namespace velmorax::testing {

// Sets an environment variable while it lives and puts back what was there, unset included.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace velmorax::testing
