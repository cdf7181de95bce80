// Writes the pocket toolpath to the path given (the end-to-end run's input).
#include <cstdio>

#include "pocket_toolpath.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_pocket_toolpath FILE\n");
    return 2;
  }
  if (agentest::write_pocket_toolpath(argv[1])) return 0;
  std::fprintf(stderr, "write_pocket_toolpath: the pocket toolpath was not written\n");
  return 1;
}
