#pragma once
// The working records and state of pass module A, shared by its stages:
// the run, the hatch lines, the plain walk and the contour-linked walk.
#include <vector>

#include "contour/records.h"
#include "passes/pass_module_a.h"

// One end of a hatch segment: where the hatch line crosses a contour.
struct PassAEnd {
  int kind = 1;            // 1 the segment may be entered here, -1 not
  double u = 0;            // position along the hatch line
  double x = 0, y = 0;     // the point in world coordinates
  double z = 0;            // given by callers that lay their own rows
  BCnt* contour = nullptr;
  double pos = 0;          // arc-length position along the contour
  int onExtra = 0;         // lies on a stretch of an extra contour
  int rank = 0;            // order among the segment ends on its contour, from 1
};

// The inside part of a hatch line between two crossings; end 0 has the
// smaller position along the line.
struct PassASegment {
  PassAEnd end[2];
  double v = 0;
  int line = 0;            // 1 for the first line
  int index = 0;           // within its line
  int state = 0;           // plain walk: 0 free, 1 emitted
  int pass = 0;            // plain walk: pass number
  int passStart = 0;       // plain walk: the pass number when the segment starts its pass
  std::vector<PassAEnd> inner;  // further crossings lying on the segment, along it
  int chain = 0;           // linked walk: chain number, negative once cut
  int order = 0;           // linked walk: place in the chain, negative for its last
};

// A set of hatch rows kept aside while another set is current.
struct PassAHatchContext {
  std::vector<PassASegment> segments;
  std::vector<std::vector<int>> lines;
  double hatchTolerance = 0, joinDistance = 0;
  int entryCheck = 0, skipped = 0, passCount = 0, lineOpen = 0;
};

struct PassAParams {
  int notBit1 = 1, bit2 = 0, bit4 = 0, bit8 = 0, bit16 = 0, bit32 = 0, bit128 = 0;
  int entryFlags = 0;
  int direction = 0;
  double diameter = 0, cornerRadius = 0, toolLength = 0;
  int toolPosition = 0;
  double angle = 0, entryX = 0, entryY = 0, secondX = 0, secondY = 0;
  double step = 0, effectiveRadius = 0, entryDiameter = 0;
  double sine = 0, cosine = 1;
};

// One planned step of a route of the contour-linked walk (emission
// variant A): a chain to cut, the transition to it, or an entry move.
struct PassARouteItem {
  int fromSeg = -1, toSeg = -1;
  int fromChain = 0, toChain = 0;  // fromChain 0: an entry item
  int fromBound = 0, toBound = 0;  // chain items: the lines beyond the chain's ends
  int fromEnd = 0, toEnd = 0;
  int kind = 0;                    // transitions: 1 along a contour, 2 from the other end, 3 across
  double cost = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // kind 3: where it leaves and reaches the lines
  bool extended = false;
};

struct PassAState {
  PassAParams p{};
  double (*toleranceSource)() = nullptr;
  int marksBySet = 0;
  int filterOn = 1;
  double filterDistance = 0;
  double progressStart = 0, progressEnd = 0;
  BCnt* limitSet = nullptr;
  BCnt* pocketSet = nullptr;
  BCnt* extraSet = nullptr;
  std::vector<PassASegment> segments;    // line by line, along each line by position
  std::vector<std::vector<int>> lines;   // the segments of each line (index = line - 1)
  // The hatch rows as a caller lays them: segments shorter than the
  // tolerance and (with entryCheck) segments without an entry end are
  // dropped; skipped tells whether the last one offered was.
  double hatchTolerance = 0, joinDistance = 0;
  int entryCheck = 0, skipped = 0, passCount = 0, lineOpen = 0;
  // The context whose rows the fields above hold (null: the module's own;
  // those wait in ownRows while a caller's context is current).
  PassAHatchContext* attached = nullptr;
  PassAHatchContext ownRows;
  int firstMove = 1;
  int curSeg = -1, curEnd = 0;           // where the tool stands
  double curX = 0, curY = 0;
  // Contour-linked walk: the working entry flags and point (the run may
  // derive or move them), the start fixed by the entry and the route.
  int entryFlags = 0;
  double entryX = 0, entryY = 0;
  int startSeg = -1, startEnd = 0;
  double progressIncrement = 0;
  std::vector<PassARouteItem> route;
};

extern PassAState& gPassA;

// The core's global working tolerance (0.01 until the host installs it).
double PassAGlobalTolerance();

// Hatch lines laid across the pocket and extra contours (which carry the
// rotated points of the hatch frame); fills gPassA.segments and lines.
struct PassAHatchSpec {
  double step;
  double edgeOffset;
  double dropGap;          // stretches up to this long are dropped too (filter)
  double lastLineGap;      // distance of the extra last line below the top
  int align;               // lay one line through the entry point
  int oneWayKinds;         // 0 both ends enterable; 1 the low end not; 2 the high end not
  double percentFrom, percentTo;
};
int PassAHatchLines(const PassAHatchSpec& spec);
void HatchFrameExtents(const BCntElement* chain, double* minU, double* minV, double* maxU,
                       double* maxV);

int PassAPlainHatch(int flags, BCnt** path);
int PassALinkedHatch(BCnt** path);

// Straight move kept clear of the limit contours: 1 clear, 0 not, or the
// status of the distance search (negated).
int PassASegmentClear(double x1, double y1, double x2, double y2);
// PassAEmitPiece without the short way round: the stretch from a to b
// along the chain itself (forward when a < b).
int PassAEmitStretch(const BCntElement* chain, double a, double b, double px, double py);
// One pass around a closed contour from its point nearest to (x, y); the
// move to it is a link move (plunge when `plunge`) unless within tolFar.
int PassAEmitContourFrom(BCnt* contour, double x, double y, int plunge);

// ---- The contour-linked walk, shared by its stages ----
bool PassAOneWay();
// Restriction of the next-chain searches under one-way hatching with bit
// 32: 1 only ends 0 may be reached, 2 only ends 1, 0 any.
int PassARestriction();
// Whether end b lies next to end a among the segment ends on a's contour
// (closed contours wrap around).
bool PassAIsNeighbour(const PassAEnd& a, const PassAEnd& b);
// The ranks next to end e's on its contour (lower, upper; wrapping round a
// closed contour with more than one end); the number of ends on it.
int PassANeighbours(const PassAEnd& e, int* lower, int* upper);
// The contours and neighbour ranks of both ends of a segment.
void PassANeighbourRanks(const PassASegment& s, const BCnt* contours[2], int lower[2],
                         int upper[2]);
// 1 when t's end 0 lies on the first contour at a neighbour rank of the
// first pair and end 1 likewise on the second; 2 with t's ends swapped;
// else 0.
int PassAAdjacent(const PassASegment& t, const BCnt* const contours[2], const int lower[2],
                  const int upper[2]);
bool PassAPending(const BCnt* c);
void PassAClearPending(BCnt* c);
bool PassAChainEnd(const PassASegment& s);  // order 1 or negative
// The last point of the path: where the tool stands.
void PassAToolAt(double* x, double* y);
// The run's progress step after every cut segment; 10 on Esc.
int PassAReportProgress();

int PassAPrepareSegments();
// 1 possible, 0 not, or the distance search's status negated.
int PassAHelixTangent(double px, double py, const PassAEnd& e, double* tx, double* ty,
                      double* qx, double* qy, int* sense);
int PassAEntryAtEnd(int seg, int end, double* x, double* y, int* sense);

int PassACutSegment(int seg, int from);
int PassAEntryMoves(int seg, int end);
int PassAFollowChain();
int PassALinkTo(int seg, int end);
int PassALinkNextLine(int seg, int end);
int PassALinkAround(double ax, double ay, double bx, double by);
// A straight cutting move to (x, y) when it keeps the clearance, else a
// link move.
int PassALinkToPoint(double x, double y);
// Cuts the current end's contour from the current end's position to
// `endPos`, ending at (x, y).
int PassAEmitPieceAt(double endPos, double x, double y);
// Chooses the next chain and reaches and cuts its first segment; `found`
// false when no chain is left to reach from here.
int PassAReachNext(bool* found);
int PassAStartOnExtra(int* notFound);
int PassAStartNewChain(int* notFound);

// Whether a contour has stretches of extra contours (side code 3).
bool PassAHasOpenSides(const BCnt* c);
int PassAContourPassAtEnd();
int PassAEmitAlongContour();
int PassAEmitContourPieces(int flags);
int PassAEmitContourPasses();

int PassAPlanRoute();
int PassARunRoute();
int PassALinkedEmitA();
int PassALinkedEmitB();
