#pragma once
// The moves a 2D toolpath file of the pass modules stands for, and their
// comparison with the moves of an APT or NC program (read with the shared
// readers of nc_program_moves.h): the check of the program tests and the
// end-to-end run.
#include <string>
#include <vector>

#include "nc_program_moves.h"

namespace agentest {

using Move = zortest::NcMove;
using zortest::ReadAptMoves;
using zortest::ReadNcMoves;
using zortest::ReadWholeFile;
inline std::string describe(const Move& m) { return zortest::DescribeMove(m); }

// The technology of the operation: its heights and feedrates.
struct Technology {
  double safe = 0, begin = 0, work = 0;
  double plunge = 0, feed = 0;
};

// The moves a 2D toolpath file in the text form stands for, from the start
// point (0, 0, 0) of the machine: coded heights replaced, arcs through a
// middle point and arc records 1020 in the XY plane (a full circle as two
// halves), moves of no length left out; a move that only goes down is a
// plunge, at the plunge feed. false with the reason when the file holds
// what this check does not know.
bool ToolpathMoves(const std::string& path, const Technology& t, std::vector<Move>* moves, std::string* why);

// Empty when both hold the same moves (ends, centres, senses and feeds
// within tolerance), else the first difference.
std::string CompareMoves(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance);

// The same for the cutting moves alone (every move not at rapid
// traverse), each with the point it starts from: the rapid moves between
// them are the generator's (checked against the part by nc_rapid_check).
std::string CompareCuts(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance);

}  // namespace agentest
