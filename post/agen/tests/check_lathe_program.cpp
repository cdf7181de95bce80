// Checks turning toolpaths in the binary form and the APT file and NC
// program made from one of them: each file's kind word, and every move of
// the program, read back with the project's APT and NC readers, against
// the stored move chain (lines, arcs with their centres and senses; moves
// of code 4 at rapid traverse, the others at the working feed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib2d/machining/binary_toolpath.h"
#include "nc_check.h"

namespace {

// The file's kind word and move chain; false when it is no binary toolpath.
bool read_chain(const char* path, int* kind, zor2d::PathElementChain* chain) {
  using namespace zor2d;
  BinaryToolpathSummary summary;
  const bool ok = OpenBinaryToolpath(path) == kBinaryOk && ReadBinaryToolpath(&summary) == kBinaryOk &&
                  summary.group7_kind != 0 && ReadBinaryElementChain(summary.group7_kind, chain) == kBinaryOk;
  CloseBinaryReader();
  *kind = summary.kind;
  return ok && !chain->empty();
}

std::vector<agentest::Move> moves_of(const zor2d::PathElementChain& chain, double feed) {
  std::vector<agentest::Move> moves;
  for (size_t i = 0; i < chain.size(); ++i) {
    const zor2d::PathElement& e = chain[i];
    agentest::Move m;
    m.x = e.x, m.y = e.y, m.z = 0;
    m.feed = i == 0 || (e.id == 4 && e.kind != 2) ? -1 : feed;
    if (i > 0 && e.kind == 2) m.arc = true, m.plane = 0, m.clockwise = e.arc_mark < 0, m.cu = e.cx, m.cv = e.cy;
    moves.push_back(m);
  }
  return moves;
}

bool same(const std::vector<agentest::Move>& want, const std::string& program, bool nc, const char* name,
          double tolerance) {
  const std::string why =
      agentest::CompareMoves(want, nc ? agentest::ReadNcMoves(program) : agentest::ReadAptMoves(program), tolerance);
  if (why.empty()) return true;
  std::fprintf(stderr, "check_lathe_program: %s does not cut the chain: %s\n", name, why.c_str());
  return false;
}

}  // namespace

// check_lathe_program FEED APT NC TOOLPATH:KIND [TOOLPATH:KIND ...]: the
// program cuts the first toolpath.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: check_lathe_program FEED APT NC TOOLPATH:KIND...\n");
    return 2;
  }
  const double feed = std::atof(argv[1]);
  std::vector<agentest::Move> first;
  for (int a = 4; a < argc; ++a) {
    std::string arg = argv[a];
    const size_t colon = arg.rfind(':');
    const int want_kind = std::atoi(arg.substr(colon + 1).c_str());
    const std::string path = arg.substr(0, colon);
    int kind = 0;
    zor2d::PathElementChain chain;
    if (!read_chain(path.c_str(), &kind, &chain) || kind != want_kind) {
      std::fprintf(stderr, "check_lathe_program: %s is no binary toolpath of kind %d (kind %d)\n", path.c_str(),
                   want_kind, kind);
      return 1;
    }
    std::printf("check_lathe_program: %s of kind %d, %zu elements\n", path.c_str(), kind, chain.size());
    if (a == 4) first = moves_of(chain, feed);
  }
  if (!same(first, agentest::ReadWholeFile(argv[2]), false, argv[2], 1e-4) ||
      !same(first, agentest::ReadWholeFile(argv[3]), true, argv[3], 1e-3))
    return 1;
  std::printf("check_lathe_program: the %zu moves of %s are in %s and %s\n", first.size(), argv[4], argv[2], argv[3]);
  return 0;
}
