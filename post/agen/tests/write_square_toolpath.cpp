// Writes the square toolpath to the path given (the end-to-end run's input).
#include <cstdio>

#include "square_toolpath.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_square_toolpath FILE\n");
    return 2;
  }
  return agentest::write_square_toolpath(argv[1]) ? 0 : 1;
}
