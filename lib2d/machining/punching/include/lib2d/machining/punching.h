#pragma once
// Punch-press toolpaths: single hits and grids of the current punch, and
// nibbling (rows of overlapping hits) along and inside the contours of the
// drawing with a rectangular, a round or a shaped punch.
//
// Every generator writes "path.tmp" in the text toolpath form: the punch
// start line (tool number, punch kind, width, height, corner radius or
// round step, angle), the toolpath kind (7 hits and rectangular or shaped
// nibbling, 8 round nibbling with record 1007 holding the round step), for
// a shaped punch its outline (81) and reference point (82), then point
// records whose fourth number is the hit count: 0 a move, 1 one hit, n >= 2
// n hits spread evenly from the previous point to this one, both included.
//
// One generator runs at a time, in the worker thread of the command.
#include <vector>

#include "contour/records.h"

struct DetailPoint;

namespace zor2d {

// The punch kinds of the toolpath and of the tool database.
inline constexpr int kPunchRound = 5;
inline constexpr int kPunchRect = 6;
inline constexpr int kPunchShaped = 7;

// The command's memory of its parameters, kept for the process.
struct PunchSettings {
  int mode = 0;       // generator of the next run, 0..6
  int punchType = 0;  // 0 rectangular, 1 round, 2 shaped
  int rectNumber = 1, roundNumber = 2, shapedNumber = 2;
  double rectWidth = 15.0, rectHeight = 10.0, rectCornerRadius = 0.0, rectAngle = 0.0;
  double roundRadius = 5.0, roundDiameter = 10.0;
  int radiusEntry = 0;
  int rectOption = 1;
  int overlapEntered = 0;
  double stepLength = 10.0;
  double overlap = 0.1;
  double overrun = 1.0;
  double spareLength = 1.0;
  double roundStep = 1.0;
  double scallopHeight = 0.1;
  int stepFromScallop = 0;
  double gridStepX = 1.0, gridStepY = 1.0;
  int gridColumns = 10, gridRows = 10;
  int roundOnContour = 0;
  int separateFiles = 0;
  int gridByPicking = 0;
  int bothDirections = 0;
  int singleHitReference = 4, gridReference = 4;
};
PunchSettings& punch_settings();

// The punch of a run. The shape (kind 7) is the caller's; its reference
// point lies at (refX, refY); offX, offY is that point less the centre of
// the shape's extents.
struct PunchDescription {
  int kind = kPunchRect;
  int number = 1;
  double width = 0, height = 0, corner = 0, angle = 0;
  const BCnt* shape = nullptr;
  double refX = 0, refY = 0;
  double offX = 0, offY = 0;
};

// The punch set of the strategy page for the combined nibbling.
struct PunchSet {
  double w1 = 20, h1 = 10, d1 = 0;
  int n1 = 1;
  double w2 = 10, h2 = 20, d2 = 0;
  int n2 = 2;
  double R = 5;
  int nR = 3;
};

// The overlap of rectangular nibbling derived from the step length when
// none was entered: step / 2 over the punch's longer side.
double DerivedOverlap(double width, double height, double stepLength);
// The overlaps rectangular nibbling takes (those the dialog takes): at 1
// or more consecutive hits would not advance, below 0.05 they would leave
// the edge ragged.
inline constexpr double kMinOverlap = 0.05, kMaxOverlap = 0.95;
bool OverlapUsable(double f);

// A hit count from the real number its rule gives: none below 0, at most
// kMaxHits (a count beyond that, or not finite, only comes from a spacing
// no punch can make, which the commands refuse beforehand).
inline constexpr int kMaxHits = 1000000;
int HitCount(double n);

// The refusal of a run whose hits have no spacing: error 20850 with the
// reason (a printf format and its values).
void RefuseHitStep(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Header and hits ----

// The rectangle-to-shape rule: a rectangular punch with rounded corners or
// turned becomes a shaped punch whose outline (returned, the caller's to
// free) is the rectangle centred at (0, 0); null when it stays a rectangle.
BCnt* RectPunchAsShape(PunchDescription* punch);
// Start line, kind record (and 1007 with `roundStep` for kind 8), and for a
// shaped punch its outline and reference point. 0 or 801.
int WritePunchHeader(const PunchDescription& punch, int toolpathKind, double fourth, double roundStep);
// Single hits: each point as a move and one hit.
void WriteSingleHits(const double* x, const double* y, int count);
// A grid of u x v hits from (x0, y0), rows in alternating direction; k the
// rise per column of a one-row grid.
void WriteGridHits(double x0, double y0, double stepX, double stepY, int u, int v, double k);

// ---- Nibbling along lines and arcs (round and shaped punches) ----

// The spacing of round hits: the chord whose sagitta is the cusp height h
// on a circle of radius R (rule 1), else the pitch p. A cusp of R or more
// (up to the diameter) gives hits that just touch: their cusp is R. 0 when
// that spacing cannot be made (h above 2R or not positive with rule 1, p
// not positive otherwise): the caller refuses the run with error 20850.
double NibbleSpacing(double R, double h, double p, int stepRule);
inline constexpr int kMsgBadNibbleSpacing = 850;
// Hits on a line of length L (at least 3) or an arc of length A.
int NibbleLineCount(double length, double spacing);
int NibbleArcCount(double length, double spacing);

// The last end point of the walk: reset before each walk.
void ResetNibbleWalk();
void NibbleLine(const BCnt* near, double sx, double sy, double ex, double ey, double R, double h, double p,
                int rule);
void NibbleArc(const BCnt* near, double sx, double sy, double mx, double my, double ex, double ey, double cx,
               double cy, double radius, double R, double h, double p, int rule);
// The contour of the list whose start, after each closed contour was
// restarted at its point nearest to (x, y), lies nearest; null for an
// empty list or a contour without elements.
BCnt* FindNearestContour(BCnt* list, double x, double y);
// The same with every contour restarted at its point nearest to the
// detail point, whether or not it starts there already.
BCnt* FindNearestContourToPoint(BCnt* list, const DetailPoint& point);
// The round punch along the contour of the list nearest to the start limit
// (restarted there): lines and arcs nibbled, an arc centred on the start
// limit passed over, one centred on the end limit ending the walk, an arc
// of the punch radius turning against `side` passed over. With `near`,
// only hits near its free samples are written. 1 walked, 0 empty list or
// failed restart.
int PunchAlongNearestContour(BCnt* list, const BCnt* near, double sx, double sy, double ex, double ey, double R,
                             double h, double p, int rule, int side);
// The same, every arc nibbled, arcs by the cusp rule.
int PunchAlongContour(BCnt* list, const BCnt* near, double sx, double sy, double ex, double ey, double R,
                      double h, double p, int rule, int side);
// A rectangular or shaped punch along the lines and arcs of its path: a
// line of length L gets floor(L / s) + 1 hits when that is at least 3, else
// 3; s the step, or 2 sqrt(2 step scallop - scallop^2) when shaped
// (AroundContourSpacing; a step that gives none is refused beforehand).
int PunchShapeAlongContour(BCnt* path, double sx, double sy, double step, double scallop, int shaped);
// The spacing of PunchShapeAlongContour's hits; 0 when the step gives
// none.
double AroundContourSpacing(double step, double scallop, int shaped);
// Round hits along S..E restricted to the runs near the free samples.
void PlaceRoundHitsNearContour(const BCnt* near, double sx, double sy, double ex, double ey, int n, double R,
                               double* wx, double* wy);
void BisectToNearContour(const BCnt* near, double ax, double ay, double* tx, double* ty, double delta, double R);
// Hits along a whole contour every s along its lines and arcs. 1 written, 0
// when the contour has no element after its start.
int WriteRoundHitsAlongContour(const BCnt* contour, double s);

// The hits of a nibbling record as the toolpath viewer draws them.
void DrawLineHits(int colour, double sx, double sy, double ex, double ey, int n, int kind, double w, double h,
                  const void* shape);
void DrawArcHits(int colour, double sx, double sy, double mx, double my, double ex, double ey, int n, int kind,
                 double w, double h, const void* shape);

// ---- Rectangular nibbling ----

struct RectPunch {
  double w = 0, h = 0, d = 0;
  double flatW() const { return w - 2 * d > 0 ? w - 2 * d : 0; }
  double flatH() const { return h - 2 * d > 0 ? h - 2 * d : 0; }
};

// The samples the punch test reads and marks (the caller's).
BCnt*& rect_nibbling_samples();
// A punch position of the hit list: a move (n 0) or the end of n hits.
struct PunchHit {
  double x, y;
  int n;
};
// The hit list the nibblers add to; a point on the last one is dropped.
std::vector<PunchHit>& hit_list();
void AddHit(double x, double y, int n);
void NibbleRectAlongEdges(const BCnt* contour, const RectPunch& punch, double f, double overrun, int alongX,
                          int alongY);
void PlaceRectHitsOnEdge(double ex, double ey, double sx, double sy, int n, const RectPunch& punch);
void PlaceRectHitsOnRow(double ex, double ey, double sx, double sy, int n, const RectPunch& punch);
void AdvanceToLastAdmissible(double ax, double ay, double* tx, double* ty, double delta, const RectPunch& punch);
void BisectToAdmissible(double ax, double ay, double* tx, double* ty, double delta, const RectPunch& punch);
void WriteHitList(const std::vector<PunchHit>& hits, int order);
// The hits of one straight line of the punch's centre path written at
// once into the open toolpath: N + 1 positions from S to E tested against
// the samples; a position finding no free samples before a run opens
// moves the line's start on by 0.1; a run ends at the last admissible
// position before a failing one.
void WriteRectHitsAlongLine(double ex, double ey, double sx, double sy, int n, const RectPunch& punch);
void RotateHits(std::vector<PunchHit>& hits, double angle);
// The rows of the clearing: the hatch spans (each record its start point,
// its arc-centre fields the end), in list order, turned into hits. Returns the rows added.
int PlaceClearingRows(const BCntElement* spans, const RectPunch& punch, double f);

// ---- Commands ----

// The generator of each mode, run by the command loop after the dialog.
int PunchSingleHits(const PunchDescription& punch);
int PunchGrid(const PunchDescription& punch);
int PunchRectAlongContour(const PunchDescription& punch, double stepLength, double f, double overrun,
                          int bothDirections);
int PunchRectInsideContour(const PunchDescription& punch, double f, double overrun);
int PunchRoundAlongOffset(int number, double D, double h, double roundStep, int stepFromScallop);
int PunchRoundOnContour(int number, double D, double h, double roundStep, int stepFromScallop);
int PunchCombined(const PunchSet& set, double h, double f, double overrun, int stepFromScallop, double roundStep,
                  int separateFiles);
int PunchAroundContour(const PunchDescription& punch, double stepLength);
// A rectangular punch (its width, height, corner and number; no angle)
// along the axis-parallel lines of the path its centre takes around a
// whole picked contour, on the side the person chose.
int PunchRectAroundContour(const PunchDescription& punch, double f, int bothDirections);

// One dialog and the run of its generator: the generator's result, -1
// when the dialog was cancelled or the punch refused.
int RunPunchCommandOnce(PunchSettings& s);

// The punching dialog ("PRRUB"): above 0 after OK.
int PunchDialog(PunchSettings& s);
// The punches the dialog holds (each also makes its name the toolpath
// comment) and its shape contour (null when none was picked).
void GetRectPunchDefinition(int* number, double* w, double* h, double* corner);
void GetRoundPunchDefinition(int* number, double* radius);
const BCnt* GetShapedPunchContour();
void GetPunchSet(PunchSet* set);
// The punch of the tool page into the hand-over file "cutter.tmp" and back
// (the shaped punch with its name, the whole line, and its outline); false
// when nothing was written or read.
bool WritePunchHandover();
bool ReadPunchHandover();
// The tool name the dialog holds for a punch kind (0, 1, 2).
const char* PunchToolName(int k);
// The dialog's values back to those at load (tests).
void ResetPunchDialogs();

}  // namespace zor2d

extern "C" {
// The punching command of the menu: the mode (0..6) when 0 or more, then
// dialog and generator in turn until the dialog is cancelled; 1.
int PunchCommand(int mode);
}

void Zor2DRegisterPunching();
