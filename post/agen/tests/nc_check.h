#pragma once
// The moves of an NC program as the project's NC reader reads them, the
// moves a 2D toolpath file of the pass modules stands for, and their
// comparison: the check of the program tests and the end-to-end run.
#include <string>
#include <vector>

namespace agentest {

struct Move {
  bool arc = false;
  double x = 0, y = 0, z = 0;  // end point
  int plane = 0;               // arcs: 0 XY, 1 ZX, 2 YZ
  bool clockwise = false;      // in the plane's axis pair as named: x, y; z, x; y, z
  double cu = 0, cv = 0;       // the centre in that pair
  double feed = 0;             // -1 rapid traverse
};

std::string describe(const Move& m);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const char* path);

// The moves of an NC program (centre words relative to the start, as the
// sample postprocessor writes them); moves of no length are left out.
std::vector<Move> ReadNcMoves(const std::string& nc);

// The moves of an APT program as the project's APT reader reads them, up to
// FINI: GOTO and ARCSLP at the feed of the last FEDRAT or RAPID before them;
// moves of no length are left out.
std::vector<Move> ReadAptMoves(const std::string& apt);

// The technology of the operation: its heights and feedrates.
struct Technology {
  double safe = 0, begin = 0, work = 0;
  double plunge = 0, feed = 0;
};

// The moves a 2D toolpath file in the text form stands for, from the start
// point (0, 0, 0) of the machine: coded heights replaced, arcs through a
// middle point and arc records 1020 in the XY plane (a full circle as two
// halves), moves of no length left out. false with the reason when the
// file holds what this check does not know.
bool ToolpathMoves(const std::string& path, const Technology& t, std::vector<Move>* moves, std::string* why);

// Empty when both hold the same moves (ends, centres, senses and feeds
// within tolerance), else the first difference.
std::string CompareMoves(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance);

}  // namespace agentest
