/*
 * Turns the points and arcs of engraving cells, each given with a distance r, into 3D contours in
 * the session's contour builder, taking the depth from the cutter profile at that distance.
 * AddCellPoint walks from the last position through the profile's break points and can open a new
 * contour where the path enters the material again; AddCellArc goes on from the builder's last
 * element. Both depend on the session's writer state, which BeginPassLayer resets, and on the
 * cutter profile, which DerivePassToolGeometry sets from values given to SetPassToolGeometry
 * beforehand. A separate trace can log surface points to a text file.
 */
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/context2d.h"

#include <cmath>

#include "contour/records.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kE = 1.1920928955078125e-07;
constexpr double kFar = 3.4028234663852886e38;

struct Writer {
  double lx = 0, ly = 0, lz = 0, lr = 0;  // the last written point
  double bx = -kFar, by = -kFar;          // the builder's last point
  // join stays 0 until SetPassLastPoint runs, so StartCellContourIfApart cannot split off a new
  // contour before that.
  int new_pending = 1, first_point = 1, pending_start = 1, join = 0;
};
Writer& W() {
  return session_context2d().parts.get<Writer>();
}

struct Trace {
  std::FILE* file = nullptr;
  bool on = false;
  double x = 1000000.0, y = 1000000.0, u = 1000000.0, v = 1000000.0;
};
Trace& T() {
  return session_context2d().parts.get<Trace>();
}

double tol() { return get_Zor_epsilon_2d(); }

int append_point(double x, double y, double z, int site, int obstacle) {
  return PassPointsAddElement3D(0, x, y, z, 0, 0, 0, 0, site, obstacle);
}

}  // namespace

// The passes are machining contours of the one contour builder.
int PassPointsNewContour() {
  BCntBuilderNewContour();
  return bcnt_builder().current ? 0 : 1;
}

int PassPointsAddElement3D(int kind, double x, double y, double z, double cx, double cy, double r, int arc_mark,
                            int site, int obstacle) {
  if (!bcnt_builder().current && PassPointsNewContour()) return 1;
  BCntElement t{};
  // The first element of a contour is stored as kind 0 whatever was asked for, since it is only a
  // start point.
  t.kind = bcnt_builder().first ? kind : 0;
  t.x = x, t.y = y, t.z = z, t.cx = cx, t.cy = cy, t.radius = r, t.arcDir = kind == 2 ? arc_mark : 0;
  t.codeIn = site, t.codeOut = obstacle;
  return BCntBuilderAddElement3D(t);
}

BCnt* BuilderBCnts() { return bcnt_builder().head; }
BCntElement* BuilderLastElement() { return bcnt_builder().last; }
void FreeBuilderBCnts() { FreeBCntBuilder(); }

PassToolGeometry& pass_tool_geometry() {
  return session_context2d().parts.get<PassToolGeometry>();
}

struct MillCoreLow {
  double limit = 0;
};
double& MillCoreLowLimit() { return session_context2d().parts.get<MillCoreLow>().limit; }

int ResetPassWriterState() {
  W() = Writer{};
  ResetProfileStepper();
  SetProfileStepperStart(1);
  return 1;
}
int BeginPassLayer() { return ResetPassWriterState(); }

void SetPassToolGeometry(double top, double safe, double allowance, double depth, double exit) {
  pass_tool_geometry() = PassToolGeometry{top, safe, allowance, depth, exit};
}

void DerivePassToolGeometry() {
  const Freza5Record& c = Engraving3dModuleVariables().cutter;
  const double a = pass_tool_geometry().allowance;
  // The allowance is per side, so it counts twice on a diameter: 6 with an allowance of 0.5
  // becomes 7.
  SetCutterProfile(c.Diametr + 2 * a, c.Radius, c.Konus, c.Min_diametr + 2 * a, c.Length);
}

void SetPassLastPoint(int first, double x, double y) {
  Writer& w = W();
  w.bx = x, w.by = y;
  w.first_point = first;
  SetProfileStepperStart(first);
  w.pending_start = 1, w.join = 1;
}

// Returns 1 only when a new contour was opened, which tells AddCellPoint to add the entry point at
// depth 0; a start within the tolerance goes on in the same contour.
int StartCellContourIfApart(double x, double y) {
  Writer& w = W();
  if (const BCntElement* e = BuilderLastElement()) w.bx = e->x, w.by = e->y;
  int started = 0;
  if (std::fabs(x - w.bx) + std::fabs(y - w.by) > tol() && w.join) started = PassPointsNewContour() == 0 ? 1 : 0;
  w.pending_start = 0;
  return started;
}

void AddCellPoint(double x, double y, double r, int site, int obstacle) {
  Writer& w = W();
  const CutterGeometry& g = cutter_geometry();
  const double t = tol();
  const double z0 = CutterDepthAtDistance(r);
  if (!bcnt_builder().current) w.new_pending = 1;
  if (w.new_pending) {
    if (z0 >= kE) return;
    PassPointsNewContour();
    w.lx = x, w.ly = y, w.lz = z0, w.lr = r;
    SetProfileStepper(x, y, r, ProfileStepperStart());
    w.new_pending = 0, w.first_point = 0;
  }
  // The circle of the new point lies within the last one, so it adds nothing: with a last r of 3,
  // a point 1.5 away with r 1 gives 2.5 and is skipped. A pending start is let through.
  if (std::hypot(x - w.lx, y - w.ly) + r < w.lr + t / 2 && w.pending_start == 0) return;
  for (int more = 1; more;) {
    double xs, ys, rs;
    more = NextProfileBreakPoint(x, y, r, &xs, &ys, &rs);
    if (g.D > t && rs > g.D / 2) rs = g.D / 2;
    double zs = CutterDepthAtDistance(rs);
    if (w.first_point && zs > -kE) {
      w.lx = xs, w.ly = ys, w.lz = zs, w.lr = rs;
    } else if (zs > 0) {
      SetPassLastPoint(0, w.lx, w.ly);
      w.lz = zs;
    } else if (zs > -kE && w.lz > -kE) {
      SetPassLastPoint(0, w.lx, w.ly);
    } else {
      w.first_point = 0;
      if (w.pending_start) {
        // Coming from above the surface, the current break point is the entry; otherwise it is the
        // stepper's position before this step.
        if (w.lz > 0) {
          if (StartCellContourIfApart(xs, ys)) append_point(xs, ys, 0.0, site, obstacle);
        } else {
          double px, py, pr;
          GetProfileStepper(&px, &py, &pr);
          if (StartCellContourIfApart(px, py)) append_point(px, py, 0.0, site, obstacle);
        }
      }
      const double limit = MillCoreLowLimit();
      // A limit of 0, the initial value, has no effect; with -3 a depth of -5 is held at -3.
      if (zs < limit && limit < -0.01) zs = limit;
      if (w.new_pending) {
        w.new_pending = 0;
      } else {
        append_point(xs, ys, zs, site, obstacle);
        w.lx = xs, w.ly = ys, w.lz = zs, w.lr = rs;
      }
    }
    SetProfileStepper(xs, ys, rs, ProfileStepperStart());
  }
}

void AddCellArc(double x_end, double y_end, double r, double cx, double cy, double x_mid, double y_mid, int site,
                int obstacle) {
  Writer& w = W();
  if (w.new_pending) {
    PassPointsNewContour();
    return;
  }
  const BCntElement* last = BuilderLastElement();
  if (!last) return;
  const double bx = last->x, by = last->y, rho = std::hypot(bx - cx, by - cy);
  const double t = tol();
  auto to_radius = [&](double* px, double* py) {
    const double d = std::hypot(*px - cx, *py - cy);
    if (std::fabs(d - rho) > 0.05 * t && d > kE) *px = cx + (*px - cx) * rho / d, *py = cy + (*py - cy) * rho / d;
  };
  // The start is fixed, so middle and end are pulled onto its circle about the centre, leaving one
  // radius for the whole arc; a point at the centre has no direction and stays put.
  to_radius(&x_mid, &y_mid);
  to_radius(&x_end, &y_end);
  const double z = CutterDepthAtDistance(r);
  if (std::hypot(x_end - bx, y_end - by) > t) {
    // The sign of the turn from start over middle to end: (1, 0), (0, 1), (-1, 0) gives 2, so the
    // mark is 1 for counterclockwise.
    const int mark = (y_end - by) * (x_mid - bx) - (x_end - bx) * (y_mid - by) > 0 ? 1 : -1;
    PassPointsAddElement3D(2, x_end, y_end, z, cx, cy, r, mark, site, obstacle);
  } else {
    PassPointsAddElement3D(0, x_end, y_end, z, 0, 0, 0, 0, site, obstacle);
  }
}

std::FILE* OpenSurfaceTrace() {
  Trace& t = T();
  // A trace of the engraving depths for inspection, not a file of the user's.
  t.file = std::fopen("surf.txt", "w");
  t.on = t.file != nullptr;
  return t.file;
}

void TraceSurfacePoint(double x, double y, double r, double u, double v) {
  Trace& t = T();
  if (!t.on || !t.file) return;
  if (std::fabs(v - t.v) + std::fabs(y - t.y) + std::fabs(u - t.u) + std::fabs(x - t.x) <= kE) return;
  std::fprintf(t.file, "%lg %lg %lg %lg %lg %lg\n", x, y, CutterDepthAtDistance(r), u, v, 0.0);
  t.x = x, t.y = y, t.u = u, t.v = v;
}

int CloseSurfaceTrace() {
  Trace& t = T();
  const int r = t.file ? std::fclose(t.file) : 0;
  t = Trace{};
  return r;
}

}  // namespace zor2d
