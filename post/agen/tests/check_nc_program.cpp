// Checks an NC program against the toolpath it was made from: every move,
// arc centre and sense, read back with the project's NC reader, within
// 0.001 of what the toolpath stands for (the end-to-end run's check).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nc_check.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: check_nc_program TOOLPATH NC SAFE BEGIN WORK PLUNGE FEED\n");
    return 2;
  }
  agentest::Technology t;
  t.safe = std::atof(argv[3]), t.begin = std::atof(argv[4]), t.work = std::atof(argv[5]);
  t.plunge = std::atof(argv[6]), t.feed = std::atof(argv[7]);
  std::vector<agentest::Move> want;
  std::string why;
  if (!agentest::ToolpathMoves(argv[1], t, &want, &why)) {
    std::fprintf(stderr, "check_nc_program: %s\n", why.c_str());
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream nc;
  nc << in.rdbuf();
  const std::vector<agentest::Move> got = agentest::ReadNcMoves(nc.str());
  why = agentest::CompareMoves(want, got, 0.001);
  if (!why.empty()) {
    std::fprintf(stderr, "check_nc_program: %s does not cut %s: %s\n", argv[2], argv[1], why.c_str());
    return 1;
  }
  size_t arcs = 0;
  for (const agentest::Move& m : got) arcs += m.arc ? 1 : 0;
  if (arcs == 0) {
    std::fprintf(stderr, "check_nc_program: %s holds no arc\n", argv[1]);
    return 1;
  }
  std::printf("check_nc_program: the %zu moves of %s, %zu of them arcs, are in %s\n", got.size(), argv[1], arcs,
              argv[2]);
  return 0;
}
