// Checks the APT file and the NC program made from toolpaths against them:
// every cutting move with the point it starts from, arc centre and sense,
// read back with the project's APT and NC readers, within 0.001 of what
// the toolpaths stand for, one after the other (the end-to-end run's
// check). The rapid moves between the cuts are nc_rapid_check's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "nc_check.h"

namespace {

// true when the program read holds the moves wanted.
bool cuts(const std::vector<agentest::Move>& want, const std::vector<agentest::Move>& got, const char* program,
          const char* toolpath) {
  const std::string why = agentest::CompareCuts(want, got, 0.001);
  if (why.empty()) return true;
  std::fprintf(stderr, "check_nc_program: %s does not cut %s: %s\n", program, toolpath, why.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: check_nc_program TOOLPATH[,TOOLPATH...] APT NC SAFE BEGIN WORK PLUNGE FEED\n");
    return 2;
  }
  agentest::Technology t;
  t.safe = std::atof(argv[4]), t.begin = std::atof(argv[5]), t.work = std::atof(argv[6]);
  t.plunge = std::atof(argv[7]), t.feed = std::atof(argv[8]);
  // The operations' toolpaths in program order.
  std::vector<agentest::Move> want;
  const std::string list = argv[1];
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    std::string why;
    if (!agentest::ToolpathMoves(list.substr(at, end - at), t, &want, &why)) {
      std::fprintf(stderr, "check_nc_program: %s\n", why.c_str());
      return 1;
    }
    at = end + 1;
  }
  const std::vector<agentest::Move> got = agentest::ReadNcMoves(agentest::ReadWholeFile(argv[3]));
  const std::vector<agentest::Move> apt = agentest::ReadAptMoves(agentest::ReadWholeFile(argv[2]));
  if (!cuts(want, apt, argv[2], argv[1]) || !cuts(want, got, argv[3], argv[1]))
    return 1;
  size_t arcs = 0;
  for (const agentest::Move& m : got) arcs += m.arc ? 1 : 0;
  if (arcs == 0) {
    std::fprintf(stderr, "check_nc_program: %s holds no arc\n", argv[1]);
    return 1;
  }
  std::printf("check_nc_program: the %zu moves of %s, %zu of them arcs, are in %s and %s\n", got.size(), argv[1], arcs,
              argv[2], argv[3]);
  return 0;
}
