// The least memory that a C++ terminal program linked as this one is can use: the C++ runtime
// (libstdc++, libm, libgcc_s, loaded as Debian links them), terminfo and the locale, and nothing
// else. It sets the locale, reads the terminal's description, makes a std::string and prints its
// own peak resident set in KiB (VmHWM), which bench/compare.sh puts beside the program's.
//
//   TERM=xterm-256color velmorax_runtime_floor

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  int error = 0;
  if (setupterm(nullptr, 1, &error) != 0) {
    std::fprintf(stderr, "velmorax_runtime_floor: no terminal description\n");
    return 1;
  }
  // Some of the runtime's own code, as any program runs it.
  std::string name(argc > 0 ? argv[0] : "velmorax_runtime_floor");
  name += " of the C++ runtime";
  // Read with the C library, which the runtime's streams would add to.
  char status[4096] = {};
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : read(fd, status, sizeof status - 1);
  const char* peak = got > 0 ? std::strstr(status, "VmHWM:") : nullptr;
  if (peak == nullptr) {
    std::fprintf(stderr, "%s: no VmHWM\n", name.c_str());
    return 1;
  }
  std::printf("%ld\n", std::strtol(peak + 6, nullptr, 10));
  return 0;
}
