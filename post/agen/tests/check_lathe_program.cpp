// Checks turning toolpaths in the binary form and the APT file and NC
// program made from one of them: each file's kind word, and every move of
// the program, read back with the project's APT and NC readers, against
// the stored move chain (lines, arcs with their centres and senses; moves
// of code 4 at rapid traverse, the others at the working feed).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// The cuts along the passes (moves of code 2 that keep their level) in
// the chain's order against the lines "level from-x to-x" of the file.
bool same_passes(const zor2d::PathElementChain& chain, const char* file) {
  std::ifstream in(file);
  struct Cut {
    double y, from, to;
  };
  std::vector<Cut> want, got;
  for (Cut c; in >> c.y >> c.from >> c.to;) want.push_back(c);
  for (size_t i = 1; i < chain.size(); ++i)
    if (chain[i].id == 2 && chain[i].kind != 2 && std::fabs(chain[i].y - chain[i - 1].y) < 1e-9)
      got.push_back({chain[i].y, chain[i - 1].x, chain[i].x});
  bool ok = want.size() == got.size() && !want.empty();
  for (size_t i = 0; ok && i < want.size(); ++i)
    ok = std::fabs(want[i].y - got[i].y) < 1e-3 && std::fabs(want[i].from - got[i].from) < 1e-3 &&
         std::fabs(want[i].to - got[i].to) < 1e-3;
  if (ok) return true;
  std::fprintf(stderr, "check_lathe_program: the passes are not those of %s; they are:\n", file);
  for (const Cut& c : got) std::fprintf(stderr, "%.4f %.4f %.4f\n", c.y, c.from, c.to);
  return false;
}

}  // namespace

// check_lathe_program FEED APT NC TOOLPATH:KIND [TOOLPATH:KIND ...]
// [passes=FILE]: the program cuts the first toolpath, whose passes come in
// the order the file lists.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: check_lathe_program FEED APT NC TOOLPATH:KIND...\n");
    return 2;
  }
  const double feed = std::atof(argv[1]);
  std::vector<agentest::Move> first;
  const char* passes = nullptr;
  for (int a = 4; a < argc; ++a)
    if (std::string(argv[a]).rfind("passes=", 0) == 0) passes = argv[a] + 7;
  for (int a = 4; a < argc; ++a) {
    std::string arg = argv[a];
    if (arg.rfind("passes=", 0) == 0) continue;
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
    if (a == 4 && passes && !same_passes(chain, passes)) return 1;
  }
  if (!same(first, agentest::ReadWholeFile(argv[2]), false, argv[2], 1e-4) ||
      !same(first, agentest::ReadWholeFile(argv[3]), true, argv[3], 1e-3))
    return 1;
  std::printf("check_lathe_program: the %zu moves of %s are in %s and %s\n", first.size(), argv[4], argv[2], argv[3]);
  return 0;
}
