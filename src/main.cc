#include <cstdio>
#include <string>

#include "version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("velmorax %s\n", velmorax::kVersion);
    return 0;
  }
  return 0;
}
