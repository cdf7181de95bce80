#pragma once
// The distance cells of the engraving core. Every line element and every
// reflex vertex of the core's machining contours (the builder's list) is a
// site; its cell is the part of the plane nearer to it than to any other
// element, held as the lower envelope of bisector pieces over the site's
// parameter: v(u) for a line site (u along the line from 0 to 1, v the
// distance to its left divided by the line's length), rho(theta) for a
// corner (theta counter-clockwise from the left normal of the outgoing
// edge). The cells are capped at the pass radius; the pieces lying on the
// cap are followed by the offset tracing, the others are the medial axis
// that the V-carve output writes with its distances.
//
// One build at a time, in the calling command's thread; the state lives in
// one context object (cell_state()).
#include "contour/records.h"

namespace zor2d {

struct BCntArcRecord;
struct CellSweepIndex;

// Kinds of a cell piece.
enum CellPieceKind { kCellLinear = 1, kCellQuadratic = 2, kCellPolarLine = 3, kCellPolarConic = 4, kCellCircle = 5 };

// One piece of a cell boundary over [t0, t1]. Kind 1: v = (t - t0) c1 + v0;
// kind 2: v = (c1 t + c2) t + c3; kind 3: c3 / cos(t - c1); kind 4:
// c3 / (1 + c2 cos(t - c1)); kind 5: c3.
struct CellPiece {
  int site, obstacle;
  CellPiece* next;
  CellPiece* prev;
  int kind;
  double t0, v0, t1, v1;
  double c1, c2, c3;
};

// The current site and its cell list.
struct CellSite {
  int kind = -1;                         // -1 none, 0 line, 1 corner
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // origin (line start or vertex), line end
  double dx = 0, dy = 0, L2 = 0;
  double fx = 0, fy = 0;                 // line frame: dx / L2, dy / L2
  double ax = 0, ay = 0, bx = 0, by = 0;  // corner: unit incoming and outgoing
  double scale = 1;                      // L for a line, 1 for a corner
  double dom0 = 0, dom1 = 0;
  double ths = 0, the = 0, span = 0;     // corner angles
  double reachU = 0, reachU1 = 0;        // line: reach / L and that + 1
  double cellTol = 0;
  double reach = 0, elementReach = 0;    // SiteReach, ElementReach
  int siteId = 0, obstacleId = 0, lastObstacleId = 0;
  const BCntArcRecord* sourceArc = nullptr;
  CellPiece* head = nullptr;
  CellPiece* tail = nullptr;
  int allocFailed = 0;                   // a piece could not be allocated
  int draw = 0;                          // draw each cell while it is built
  CellSweepIndex* index = nullptr;       // lookups of the sweep, while the cells are built
  unsigned cellVersion = 0;              // changes whenever the site or its cell does
  unsigned siteVersion = 0;              // changes whenever the site does
  int diskBound = 1;                     // 0: every obstacle within the reach is offered (a check)
  // How the obstacles are met: 1 nearest-first along long contours that the
  // reach spans, in chain order from the last one met elsewhere; 0 always
  // in chain order, 2 always nearest-first (checks).
  int nearestFirst = 1;
};
CellSite& cell_state();

// ---- Sites and frames ----
void SetLineSite(double x0, double y0, double x1, double y1);
void SetCornerSite(double vx, double vy, double bx, double by, double fx, double fy);
void ClearSite();
void SiteToLocal(double* x, double* y);
void SiteToWorld(double* s, double* t);
void AddLineSiteCap();
void AddLineSiteCapVarying(double a, double b);
void AddCornerSiteCap();
void AddCornerSiteCapVarying(double a);
double SiteUnits(double d);
void GetSiteDomain(double* start, double* end);
void GetSiteOrigin(double* x, double* y);
int PointNearCornerSite(double x, double y);
// The tangent points of element e: F ahead of its start (sx, sy) on its
// start tangent, B behind its end on its end tangent.
void ElementForwardPoint(const BCntElement* e, double sx, double sy, double* fx, double* fy);
void ElementBackwardPoint(const BCntElement* e, double* bx, double* by);
// The order in which the cell build and the walks over the built cells meet
// the sites of a contour: per element, the corner at its start (not for the
// first element), then the element itself; a closed contour ends with the
// corner at its start point, whose cell the start element keeps.
// Zero-length lines are passed over: a corner beside one takes the tangent
// of the element before it. Each call returns 0 to end the walk.
struct SiteWalkVisitor {
  virtual ~SiteWalkVisitor() = default;
  virtual int Enter(BCnt* c, BCntElement* prev, BCntElement* e) { (void)c, (void)prev, (void)e; return 1; }
  // The corner at (vx, vy); its cell goes to `store`, its ids from `idOf`.
  virtual int Corner(BCnt* c, BCntElement* store, BCntElement* idOf, double vx, double vy, double bx, double by,
                     double fx, double fy) = 0;
  virtual int Element(BCnt* c, BCntElement* e, double sx, double sy) = 0;
};
int WalkContourSites(BCnt* c, SiteWalkVisitor& v);
// Builds the cells of every contour of the builder's list. 1 done; 0 when
// the user pressed Esc, or when a piece could not be allocated (message
// 201 shown: a cell lacking a piece would let the cutter gouge).
int BuildMillCoreCells(int variableCaps);

// ---- Obstacle sweep ----
int SweepSiteObstacles(BCnt* contour, BCntElement* e);
int ClipByLine(double ax, double ay, double cx, double cy);
int ClipByVertex(double vx, double vy, double ax, double ay, double cx, double cy);
int ContourInReach(const BCnt* contour);
// The sweep's lookups over the builder's list (elements by id, the runs of
// elements that share a point bucket with the boxes of blocks of runs, a
// grid of the contours' boxes); built and freed by the cell build.
void BuildCellSweepIndex();
void FreeCellSweepIndex();
int BoxFacesCorner(double xmin, double xmax, double ymin, double ymax);

// ---- Bisector pieces (the number of pieces inserted) ----
int LineLineBisector(double px, double py, double qx, double qy);
int LineVertexBisector(double wx, double wy, double ax, double ay, double cx, double cy);
int CornerLineBisector(double px, double py, double qx, double qy);
int CornerVertexBisector(double wx, double wy, double ax, double ay, double cx, double cy);
int PointFacesCorner(double x, double y, double d);

// ---- The cell list ----
double CellPieceValue(const CellPiece* p, double t);
int CrossCellPieces(const CellPiece* a, const CellPiece* b, double t[2], double v[2]);
void InsertCellPiece(const CellPiece* p);
CellPiece* AddCellPiece(const CellPiece* p);
CellPiece* AppendCellPiece(const CellPiece* p);
void TagCellPiece(CellPiece* n);
void RemoveCellPiece(CellPiece* n);
void JoinCellPieces();
void CloseCellPieces();
void StoreSiteCell(BCntElement* e);
void FreeCellPieces();
void FindCellPiecesTail();
// A copy of p over [t0, t1] with its values there.
CellPiece CutCellPiece(const CellPiece& p, double t0, double t1);
// The cells an element carries: its line site's and its start corner's.
inline CellPiece*& LineCellOf(BCntElement* e) { return reinterpret_cast<CellPiece*&>(e->linkIn); }
inline CellPiece*& CornerCellOf(BCntElement* e) { return reinterpret_cast<CellPiece*&>(e->linkOut); }

// ---- Cell output ----
// Where the written cell points go: the engraving point writer unless a
// caller installs its own (the output's checks do).
struct CellOutputSink {
  void (*point)(double x, double y, double r, int site, int obstacle);
  void (*arc)(double x_end, double y_end, double r, double cx, double cy, double x_mid, double y_mid, int site,
              int obstacle);
};
CellOutputSink& cell_output_sink();
void DrawSiteCell(int baseColour);
void DrawCellPiece(int colour, const CellPiece* p);
void WriteSiteCellPath();
void WriteCellPiece(const CellPiece* p);

// ---- Walks over the built cells ----
int TraceOffsetContours(BCnt* list, const BCnt* except);
void WriteVCarvePasses(BCnt* list, const BCnt* except);
// The largest distance from the contours met in the built cells of the
// list (the half-width of its widest part, at most the cell radius).
double LargestCellDistance(BCnt* list);
void CapCellsAtRadius();
void TraceCellList(int id);
void TraceCellPiece(int id, const CellPiece* p);
BCnt* FindNearestOpenBCnt(BCnt* a, double d);

}  // namespace zor2d
