#pragma once
// Four-axis (taper) wire EDM: the wire runs between a point of the first
// contour in the guide plane Z1 and the corresponding point of the second
// in the plane Z2. The correspondence of the two contours, the passes made
// of them with element chains of equal length in elements (the n-th vertex
// of one goes with the n-th of the other), their leads, the bridge of the
// first pass, the approach through the free region and the work file.
#include <vector>

#include "contour/records.h"

namespace zor2d {

// Positions s1 on the first contour and s2 on the second that go together,
// with the points there.
struct EdmSyncPair {
  double s1, x1, y1, s2, x2, y2;
};

// What the steps of one run share.
struct Edm4Run {
  int arcMode = 0;      // 0 arcs, 3 arcs where both guides turn alike, 4 chords
  int leadKind = 0;     // 0 arc with an angle, 1 from the start point, 2 tangent from a start circle
  int reverse = 0;      // the contours are travelled against their orientation
  int alternation = 0;  // 0, +1 or -1: the sign of the first pass cut
  int param = 1;        // 0 element to element, 1 by length proportion
  int change = 1;       // successive passes alternate
  double accur = 0.01;  // chord tolerance
  double S[2] = {0, 0}, E[2] = {0, 0};
  int passSign = 1;     // which of S and E a tangent lead starts from
  std::vector<EdmSyncPair> pairs;  // by increasing s1, the first at 0 of both
};

// One pass of one guide with where its leads attach: the side point one
// unit off its start (end) on the lead side and the tangent point one unit
// behind its start (beyond its end).
struct Edm4Pass {
  BCnt* contour = nullptr;
  double pIn[2] = {0, 0}, tIn[2] = {0, 0}, pOut[2] = {0, 0}, tOut[2] = {0, 0};
};
struct Edm4PassPair {
  Edm4Pass a, b;
};
// In the order of cutting; the caller frees them.
using Edm4Passes = std::vector<Edm4PassPair>;
void FreeEdm4Passes(Edm4Passes* passes);

// The contour engine's accuracy and far tolerance in force.
double Edm4Accuracy();
double Edm4Far();

// A new vertex at position s inside the segment that ends at e, or a
// zero-length element at v's point right after v; null when out of memory.
BCntElement* Edm4SplitIn(BCntElement* e, double s);
BCntElement* Edm4InsertZeroAfter(BCntElement* v);

// Codes of the four-axis steps.
inline constexpr int kEdm4Invalid = 1, kEdm4BadPass = 2, kEdm4NoOffset = 4, kEdm4NoSync = 5, kEdm4NoMemory = 6,
                     kEdm4Counts = 7, kEdm4Degenerate = 10, kEdm4WriteFailed = 11, kEdm4Esc = 12;

// The correspondence list from the synchronisation lines (null: none);
// closed contours are first restarted at their points nearest to ref1 and
// ref2. 0, 1, 5, 6 or 7.
int Edm4AxisSyncPairs(Edm4Run& run, BCnt* a, BCnt* b, const BCnt* lines, const double ref1[2],
                      const double ref2[2]);
// Splits and pads the two chains so that every piece between pairs has as
// many elements on both (rule 0: element to element, 1: by proportion).
int MatchContoursAtPairs(Edm4Run& run, BCnt* a, BCnt* b);
int MatchPiece(int rule, BCnt* a, double a1, double b1, BCnt* b, double a2, double b2);
// The passes on the contours themselves, or at the offsets d0, d0 + en,
// ... (the last cut nearest to the contours). The contours are matched in
// place. 0 or a code.
int Edm4AxisPassesSame(Edm4Run& run, BCnt* a, BCnt* b, int numEq, Edm4Passes* out);
int Edm4AxisPassesOffset(Edm4Run& run, BCnt* a, BCnt* b, int numEq, double d0, double en, double angle1,
                         double angle2, Edm4Passes* out);

struct Edm4Values {
  double ediam = 0.25, z1 = 0, z2 = 10, notDw = 2, rw = 0.125, R = 2, alfa = 90, exitAngle = 90, LR = 1;
};
// Writes the passes with their leads into `file`; the bridge and the
// approach from S through the free region bounded by `blank` (the third
// contour offset by the wire radius, id 1 with S inside it; null: none) on
// the first pass. Nothing is left of the file on failure. 0, 6, 10 or 11.
int WriteEdm4AxisPath(Edm4Run& run, Edm4Passes& passes, const BCnt* blank, const Edm4Values& v,
                      const char* file);
// The message a run's code shows: 815 for invalid or unmatched contours,
// 811 for a failed offset, 702 after Esc, 201 out of memory, 124 for the
// work file; none for 0 and for a start point not given (3).
int Edm4AxisMessage(int code);
// Offsets the third contour, makes the passes and writes them; 0 or a code.
int Edm4AxisGenerate(Edm4Run& run, BCnt* a, BCnt* b, BCnt* third, const Edm4Values& v, double d0, int numEq,
                     double en, int change, double angle1, double angle2, const char* file);

}  // namespace zor2d
