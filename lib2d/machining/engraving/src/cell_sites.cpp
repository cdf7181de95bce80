// Sites of the distance cells: the frames of line and corner sites, their
// reach caps, and the walk that makes every line element and every reflex
// vertex of the core's contours a site in turn.
#include <cmath>

#include "lib2d/context2d.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kTwoPi = 6.283185307179586;

CellSite& S() { return cell_state(); }

CellPiece MakePiece(int kind, double t0, double v0, double t1, double v1, double c1, double c2, double c3) {
  CellPiece p{};
  p.kind = kind;
  p.t0 = t0, p.v0 = v0, p.t1 = t1, p.v1 = v1;
  p.c1 = c1, p.c2 = c2, p.c3 = c3;
  return p;
}

// A zero-length line is neither a site nor an obstacle: the walk passes
// over it and the corner at its end takes the tangent of the element before.
bool ZeroLength(const BCntElement* e, double sx, double sy) {
  // An arc whose ends coincide does not count as zero-length, since it may be a full circle.
  return e->arcDir == 0 && std::fabs(e->x - sx) + std::fabs(e->y - sy) < kEps;
}

}  // namespace

CellSite& cell_state() { return session_context2d().parts.get<CellSite>(); }

// Both versions move on, so capsules made for the former site are not taken for the next one.
void ClearSite() {
  S().kind = -1;
  ++S().cellVersion;
  ++S().siteVersion;
}

void SetLineSite(double x0, double y0, double x1, double y1) {
  CellSite& s = S();
  ++s.cellVersion;
  ++s.siteVersion;
  const double dx = x1 - x0, dy = y1 - y0, L2 = dx * dx + dy * dy;
  // Written as a negated comparison so that a NaN length is rejected too.
  if (!(L2 > kEps * kEps)) {  // no frame for a zero-length line
    s.kind = -1;
    return;
  }
  const double L = std::sqrt(L2);
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
  // The direction stays unnormalised, so local u runs from 0 to 1 along the line and v counts line
  // lengths to its left. On the line (0,0) to (4,0) the point (2,1) becomes u = 0.5, v = 0.25, and
  // v times the scale 4 gives back the distance 1.
  s.dx = dx, s.dy = dy, s.L2 = L2;
  s.fx = dx / L2, s.fy = dy / L2;
  s.scale = L;
  s.dom0 = 0.0, s.dom1 = 1.0;
  // The reach is converted to line lengths here, so s.reach has to be set before this call.
  s.reachU = s.reach / L, s.reachU1 = s.reachU + 1.0;
  s.cellTol = 0.001 * get_Zor_epsilon_2d() / L;
  s.kind = 0;
}

void SetCornerSite(double vx, double vy, double bx, double by, double fx, double fy) {
  CellSite& s = S();
  ++s.cellVersion;
  ++s.siteVersion;
  double ax = vx - bx, ay = vy - by, cx = fx - vx, cy = fy - vy;
  // Positive for a right turn, where the left normals of the two edges spread apart and leave a
  // wedge that belongs to the vertex. A left turn or a straight run leaves no wedge and gives no
  // site.
  const double cross = cx * ay - cy * ax;
  const double la = std::hypot(ax, ay), lb = std::hypot(cx, cy);
  if (cross < kEps || la < kEps || lb < kEps) {
    s.kind = -1;
    return;
  }
  ax /= la, ay /= la, cx /= lb, cy /= lb;
  s.x0 = vx, s.y0 = vy;
  s.ax = ax, s.ay = ay, s.bx = cx, s.by = cy;
  // These are the angles of the edges' left normals. Coming in along (1,0) and leaving along
  // (0,-1) gives the = pi/2 and ths = 0, so the span is pi/2, measured from the outgoing normal.
  s.the = std::atan2(ax, -ay);
  s.ths = std::atan2(cx, -cy);
  s.span = s.the - s.ths;
  // atan2 jumps at pi, so a wedge across the jump comes out negative: the = -3 and ths = 3 give
  // -6, which a full turn corrects to about 0.283.
  if (s.span < 0) s.span += kTwoPi, s.the += kTwoPi;
  s.scale = 1.0;
  s.dom0 = 0.0, s.dom1 = s.span;
  s.cellTol = 0.001 * get_Zor_epsilon_2d();
  // A wedge whose arc at the core's radius is shorter than half the tolerance is dropped. With
  // radius 3 and tolerance 0.01, the span must reach about 0.00167.
  s.kind = mill_core().radius * s.span >= 0.5 * get_Zor_epsilon_2d() ? 1 : -1;
}

void SiteToLocal(double* x, double* y) {
  const CellSite& s = S();
  const double px = *x - s.x0, py = *y - s.y0;
  if (s.kind == 0) {
    *x = (px * s.dx + py * s.dy) / s.L2;
    *y = (py * s.dx - px * s.dy) / s.L2;
  } else if (s.kind == 1) {
    const double rho = std::hypot(px, py);
    // A point on the vertex has no direction; it keeps the angle -1, which lies outside the
    // domain.
    double th = -1.0;
    if (rho >= kEps) {
      // The outgoing edge's left normal n = (-b.y, b.x).
      const double nx = -s.by, ny = s.bx, ux = px / rho, uy = py / rho;
      th = std::atan2(nx * uy - ny * ux, nx * ux + ny * uy);
      if (th < 0) th += kTwoPi;
    }
    *x = th, *y = rho;
  }
}

void SiteToWorld(double* a, double* b) {
  const CellSite& s = S();
  // Both inputs are copied first because the results overwrite them. With no valid site the values
  // stay unchanged.
  const double u = *a, v = *b;
  if (s.kind == 0) {
    *a = s.x0 + u * s.dx - v * s.dy;
    *b = s.y0 + u * s.dy + v * s.dx;
  } else if (s.kind == 1) {
    *a = s.x0 + v * std::cos(u + s.ths);
    *b = s.y0 + v * std::sin(u + s.ths);
  }
}

double SiteUnits(double d) { return S().kind == 0 ? d / S().scale : d; }

void GetSiteDomain(double* start, double* end) { *start = S().dom0, *end = S().dom1; }

void GetSiteOrigin(double* x, double* y) { *x = S().x0, *y = S().y0; }

int PointNearCornerSite(double x, double y) {
  return PointFacesCorner(x, y, std::hypot(x - S().x0, y - S().y0));
}

void AddLineSiteCap() {
  CellSite& s = S();
  if (s.kind != 0) return;
  double c = mill_core().radius;
  const BCntArcRecord* arc = s.sourceArc;
  // For a chord of an arc with direction 1, the cap comes down to the arc's radius: core radius 5
  // and arc radius 3 on a chord of length 0.5 give a cap of 3, or 6 in local units.
  if (arc && arc->direction == 1 && std::fabs(arc->r) < c) c = std::fabs(arc->r);
  if (!(c > kEps)) return;
  const CellPiece p = MakePiece(kCellLinear, 0, c / s.scale, 1, c / s.scale, 0, 0, 0);
  InsertCellPiece(&p);
}

void AddLineSiteCapVarying(double a, double b) {
  CellSite& s = S();
  // One positive end is enough, so a cap may taper to zero at the other.
  if (s.kind != 0 || !(a * 0.01 > kEps || b * 0.01 > kEps)) return;
  // The parameter runs from 0 to 1, so the slope is simply the difference of the end values:
  // widths 100 and 300 on a line of length 4 rise from 0.25 to 0.75, a slope of 0.5.
  double slope = (b - a) * 0.01 / s.scale;
  if (std::fabs(slope) < kEps) slope = 0;
  const CellPiece p = MakePiece(kCellLinear, 0, a * 0.01 / s.scale, 1, b * 0.01 / s.scale, slope, 0, 0);
  InsertCellPiece(&p);
}

void AddCornerSiteCap() {
  CellSite& s = S();
  const double r = mill_core().radius;
  if (s.kind != 1 || !(r > kEps)) return;
  const CellPiece p = MakePiece(kCellCircle, 0, r, s.span, r, 0, 0, r);
  InsertCellPiece(&p);
}

void AddCornerSiteCapVarying(double a) {
  CellSite& s = S();
  const double w = a * 0.01;
  if (s.kind != 1 || !(w > kEps)) return;
  // The limit is compared with the wedge's angle; a wider wedge gets a round cap instead of a
  // mitre.
  if (mill_core().mitreLimit < s.span) {
    const CellPiece p = MakePiece(kCellCircle, 0, w, s.span, w, 0, 0, w);
    InsertCellPiece(&p);
    return;
  }
  // The mitre is two straight lines at distance w, square to the outgoing and incoming normals,
  // meeting at mid-angle. A span of pi/2 with w = 1 puts the tip at about 1.414.
  const double h = s.span / 2, far = w / std::cos(h);
  const CellPiece p1 = MakePiece(kCellPolarLine, 0, w, h, far, 0, 0, w);
  const CellPiece p2 = MakePiece(kCellPolarLine, h, far, s.span, w, s.span, 0, w);
  InsertCellPiece(&p1);
  InsertCellPiece(&p2);
}

void ElementForwardPoint(const BCntElement* e, double sx, double sy, double* fx, double* fy) {
  if (e->arcDir == 0) {
    *fx = e->x, *fy = e->y;
    return;
  }
  // For an arc the point lies on the tangent at its start: centre (0,0), start (1,0) and arcDir 1
  // give (1,1).
  const double m = e->arcDir;
  *fx = sx + m * -(sy - e->cy);
  *fy = sy + m * (sx - e->cx);
}

void ElementBackwardPoint(const BCntElement* e, double* bx, double* by) {
  if (e->arcDir == 0) {
    *bx = e->prev ? e->prev->x : e->x, *by = e->prev ? e->prev->y : e->y;
    return;
  }
  // This steps back along the tangent at the arc's end, so that end minus result points in the
  // direction of travel.
  const double m = e->arcDir;
  *bx = e->x + m * (e->y - e->cy);
  *by = e->y + m * -(e->x - e->cx);
}

// Visits each element as Enter, then the corner at its start, then the element itself; a visitor
// returning 0 stops the walk. The first usable element has no corner before it, and a closed
// contour makes up for that at the end.
int WalkContourSites(BCnt* c, SiteWalkVisitor& v) {
  BCntElement* start = c->first;
  if (!start) return 1;
  const double p0x = start->x, p0y = start->y;
  BCntElement* prev = start;
  BCntElement* firstEl = nullptr;
  for (BCntElement* e = start->next; e; e = e->next) {
    const double sx = prev->x, sy = prev->y;
    if (!ZeroLength(e, sx, sy)) {
      if (!v.Enter(c, prev, e)) return 0;
      if (firstEl) {
        double bx, by, fx, fy;
        ElementBackwardPoint(prev, &bx, &by);
        ElementForwardPoint(e, sx, sy, &fx, &fy);
        if (!v.Corner(c, e, e, sx, sy, bx, by, fx, fy)) return 0;
      }
      if (!v.Element(c, e, sx, sy)) return 0;
      if (!firstEl) firstEl = e;
      prev = e;
    }
    // The test stands outside the zero-length check so that a contour ending in such a line still
    // closes. Enter is not called again for this corner, so it works with what the last entered
    // element set.
    if (!e->next && firstEl && firstEl != prev && std::fabs(e->x - p0x) + std::fabs(e->y - p0y) < kEps) {
      double bx, by, fx, fy;
      ElementBackwardPoint(prev, &bx, &by);
      ElementForwardPoint(firstEl, p0x, p0y, &fx, &fy);
      if (!v.Corner(c, start, e, p0x, p0y, bx, by, fx, fy)) return 0;
    }
  }
  return 1;
}

namespace {

// The reach and source arc of element e (after prev).
void SetElementReach(const BCntElement* prev, const BCntElement* e) {
  CellSite& s = S();
  const double base = mill_core().baseReach;
  s.elementReach = base;
  s.sourceArc = nullptr;
  const void* arc = e->segLink1;
  // The arc counts only when both neighbours carry the same link, so the first and last chords of
  // an arc keep the base reach.
  if (arc && prev->segLink1 == arc && e->next && e->next->segLink1 == arc) {
    s.sourceArc = static_cast<const BCntArcRecord*>(arc);
    if (s.sourceArc->direction == 1) s.elementReach = std::fmin(base, 2.1 * std::fabs(s.sourceArc->r));
  }
}

// The cap width of the variable-cap mode (hundredths of a drawing unit).
double CapWidth(const BCntElement* e) { return e->cumLength; }

struct CellBuild : SiteWalkVisitor {
  int variableCaps = 0;
  const BCntElement* prev = nullptr;
  int Enter(BCnt*, BCntElement* p, BCntElement* e) override {
    SetElementReach(p, e);
    prev = p;
    return 1;
  }
  int Corner(BCnt* c, BCntElement* store, BCntElement* idOf, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    CellSite& s = S();
    s.siteId = s.obstacleId = idOf->id;
    // Enter has set elementReach for the corner and the element alike.
    s.reach = s.elementReach;
    SetCornerSite(vx, vy, bx, by, fx, fy);
    if (variableCaps)
      AddCornerSiteCapVarying(CapWidth(idOf));
    else
      AddCornerSiteCap();
    // A rejected corner returns 1, so the walk goes on without a sweep.
    return s.kind > 0 ? SweepSiteObstacles(c, store) : 1;
  }
  int Element(BCnt* c, BCntElement* e, double sx, double sy) override {
    CellSite& s = S();
    s.siteId = s.obstacleId = e->id;
    s.reach = s.elementReach;
    if (e->arcDir == 0) {
      SetLineSite(sx, sy, e->x, e->y);
      if (variableCaps)
        AddLineSiteCapVarying(CapWidth(prev), CapWidth(e));
      else
        AddLineSiteCap();
    } else {
      // Arc elements get no cell of their own; clearing the site keeps the preceding corner from
      // being swept again.
      ClearSite();
    }
    return s.kind >= 0 ? SweepSiteObstacles(c, e) : 1;
  }
};

}  // namespace

int BuildMillCoreCells(int variableCaps) {
  CellSite& s = S();
  FreeCellPieces();
  s.allocFailed = 0;
  BuildCellSweepIndex();
  CellBuild build;
  build.variableCaps = variableCaps;
  for (BCnt* c = bcnt_builder().head; c; c = c->next) {
    if (!c->first) continue;
    s.lastObstacleId = 0;
    // A stop by the visitor ends the build without a message, after releasing the pieces and the
    // index.
    if (!WalkContourSites(c, build)) {
      FreeCellPieces();
      FreeCellSweepIndex();
      return 0;
    }
    if (s.allocFailed) break;
  }
  // Cleared so that a later line cap does not take the radius of the last chord's arc.
  s.sourceArc = nullptr;
  FreeCellSweepIndex();
  if (s.allocFailed) {
    FreeCellPieces();
    error_message2d(201);
    return 0;
  }
  return 1;
}

}  // namespace zor2d
