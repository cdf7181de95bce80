// Writes the pocket toolpath to the path given (the end-to-end run's input):
// write_pocket_toolpath FILE [WIDTH HEIGHT].
#include <cstdio>
#include <cstdlib>

#include "pocket_toolpath.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: write_pocket_toolpath FILE [WIDTH HEIGHT]\n");
    return 2;
  }
  const double width = argc == 4 ? std::atof(argv[2]) : 100, height = argc == 4 ? std::atof(argv[3]) : 50;
  if (width > 30 && height > 30 && agentest::write_pocket_toolpath(argv[1], width, height)) return 0;
  std::fprintf(stderr, "write_pocket_toolpath: the pocket toolpath was not written\n");
  return 1;
}
