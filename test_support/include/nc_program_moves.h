#pragma once
// The moves of an NC program as the project's NC reader reads it, canned
// drilling cycles run as a machine runs them, and of an APT program as the
// project's APT reader reads it: what the tests that make programs check
// them by (the library zor_test_nc_moves).
#include <string>
#include <vector>

namespace zortest {

struct NcMove {
  bool arc = false;
  double x = 0, y = 0, z = 0;  // end point
  int plane = 0;               // arcs: 0 XY, 1 ZX, 2 YZ
  bool clockwise = false;      // in the plane's axis pair as named: x, y; z, x; y, z
  double cu = 0, cv = 0;       // the centre in that pair
  double feed = 0;             // -1 rapid traverse
  int line = 0;                // the program's line it comes from (1 is the first)
  bool drilled = false;        // a move of a drilling cycle's block
};

std::string DescribeMove(const NcMove& m);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const char* path);

// The moves of an NC program (centre words relative to the start, as the
// sample postprocessor writes them) up to its end (M2, M30). A block of a
// drilling cycle (G81 to G89, cancelled by G80) is the cycle's moves: over
// the hole at the height the tool stands at, rapid down to R, the feed to
// the block's Z, rapid back up to where the cycle started (G98, the
// default) or to R (G99). Moves of no length are left out.
std::vector<NcMove> ReadNcMoves(const std::string& nc);

// The moves of an APT program up to FINI: GOTO and ARCSLP at the feed of
// the last FEDRAT or RAPID before them; moves of no length are left out.
std::vector<NcMove> ReadAptMoves(const std::string& apt);

}  // namespace zortest
