#pragma once
// A real pocket for the program tests and the end-to-end run: a rectangle
// from the origin (100 x 50 unless told) with a round island at its middle
// (radius 8 unless told; none for radius 0), cleared by the offset passes of a 6 mm tool at a 4 mm step,
// entered along arcs, and written by the pass modules' own writer: arcs
// through a middle point around the island, arc records 1020 at the
// entries, coded heights.
#include <string>

#include "contour/offset.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "test_util.h"

namespace agentest {

inline constexpr double kPocketTool = 6.0;
inline constexpr int kPocketToolNumber = 1;

// true when the pocket was computed and its toolpath written whole.
inline bool write_pocket_toolpath(const std::string& path, double width = 100, double height = 50,
                                  double island = 8) {
  constexpr double kPi = 3.14159265358979323846;
  const double radius = kPocketTool / 2, step = 4;
  SetEngineTolerances(1e-6, 1e-5);
  SetPathPointFilter(0, 0.0);
  BCnt* source = MakeRect(0, 0, width, height, true);
  if (island > 0) source->next = MakeCircle(width / 2, height / 2, island, -1);
  BCnt* clearance = nullptr;
  BCnt* loops = nullptr;
  BCnt* moves = nullptr;
  bool ok = CloneBCntList(source, &clearance) == 0 &&
            OffsetContoursAlt(0, 1e-6, 1, 0, 20, radius, step, kPi - 0.001, 0.0, &source, &loops) == kOffsetDone;
  if (ok) {
    PassModuleBInit(1, 16, 1, kPocketTool, 0.0, 4 * radius, 0, step, 0, 0, 0, 0, 0.0, 2.0);
    ok = PassModuleBRun(clearance, loops, &moves) == kPassBDone &&
         WritePathFile(path.c_str(), moves, 0, kPocketTool, 0, 60, kPocketToolNumber, 0, 0) == 0;
  }
  PathPointsFree(&moves);
  FreeBCntList(&source);
  FreeBCntList(&clearance);
  FreeBCntList(&loops);
  return ok;
}

}  // namespace agentest
