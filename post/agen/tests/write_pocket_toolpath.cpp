// Writes the pocket toolpath to the path given (the end-to-end run's input):
// write_pocket_toolpath FILE [WIDTH HEIGHT [ISLAND_RADIUS]], the island
// left out for radius 0.
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "pocket_toolpath.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: write_pocket_toolpath FILE [WIDTH HEIGHT [ISLAND_RADIUS]]\n");
    return 2;
  }
  const double width = argc >= 4 ? std::atof(argv[2]) : 100, height = argc >= 4 ? std::atof(argv[3]) : 50;
  const double island = argc == 5 ? std::atof(argv[4]) : 8;
  const bool fits = width > 30 && height > 30 && island >= 0 && 2 * island + 14 < std::min(width, height);
  if (fits && agentest::write_pocket_toolpath(argv[1], width, height, island)) return 0;
  std::fprintf(stderr, "write_pocket_toolpath: the pocket toolpath was not written\n");
  return 1;
}
