#include "toolpath3d_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mesh/ent_meshes.h"
#include "mesh/surface_mesh.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "toolpath/path_records.h"

namespace zor::mesh::test {

namespace {

constexpr double kChord = 0.01;

MeshPoint Sub(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const MeshPoint& a, const MeshPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MeshPoint Unit(const MeshPoint& a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? MeshPoint{a.x / l, a.y / l, a.z / l} : MeshPoint{0, 0, 1};
}
MeshPoint Cross(const MeshPoint& a, const MeshPoint& b) {
  return MeshPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
MeshPoint Lerp(const MeshPoint& a, const MeshPoint& b, double t) {
  return MeshPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
bool Vertical(const MeshPoint& a) { return a.z > 1.0 - 1e-12; }

// A frame whose third axis is the tool axis.
struct Frame {
  MeshPoint o, e1, e2, a;
  MeshPoint Local(const MeshPoint& p) const {
    const MeshPoint d = Sub(p, o);
    return MeshPoint{Dot(d, e1), Dot(d, e2), Dot(d, a)};
  }
};
Frame FrameAt(const MeshPoint& o, const MeshPoint& axis) {
  const MeshPoint a = Unit(axis);
  const MeshPoint helper = std::fabs(a.x) < 0.9 ? MeshPoint{1, 0, 0} : MeshPoint{0, 1, 0};
  const MeshPoint e1 = Unit(Cross(helper, a));
  return Frame{o, e1, Cross(a, e1), a};
}

}  // namespace

double ArcSweep(const PathMove& m) {
  const double a0 = std::atan2(m.from.p.y - m.cy, m.from.p.x - m.cx);
  const double a1 = std::atan2(m.to.p.y - m.cy, m.to.p.x - m.cx);
  double sweep = a1 - a0;
  if (m.sense > 0) {
    while (sweep <= 1e-12) sweep += 2 * M_PI;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * M_PI;
  }
  return sweep;
}

PathPosition MoveAt(const PathMove& m, double t) {
  PathPosition s = m.to;
  s.axis = Unit(Lerp(m.from.axis, m.to.axis, t));
  if (m.kind == PathMove::kLine) {
    s.p = Lerp(m.from.p, m.to.p, t);
  } else if (m.kind == PathMove::kArcRecord) {
    const double a = std::atan2(m.from.p.y - m.cy, m.from.p.x - m.cx) + t * ArcSweep(m);
    const double r = std::hypot(m.from.p.x - m.cx, m.from.p.y - m.cy);
    s.p = MeshPoint{m.cx + r * std::cos(a), m.cy + r * std::sin(a), m.from.p.z + t * (m.to.p.z - m.from.p.z)};
  } else {
    const double a = t * m.sweep, c = m.radius * std::cos(a), d = m.radius * std::sin(a);
    s.p = MeshPoint{m.centre.x + c * m.e1.x + d * m.e2.x, m.centre.y + c * m.e1.y + d * m.e2.y,
                    m.centre.z + c * m.e1.z + d * m.e2.z};
  }
  return s;
}

double MoveLength(const PathMove& m) {
  if (m.kind == PathMove::kArcRecord) {
    const double r = std::hypot(m.from.p.x - m.cx, m.from.p.y - m.cy);
    return std::hypot(std::fabs(ArcSweep(m)) * r, m.to.p.z - m.from.p.z);
  }
  if (m.kind == PathMove::kThroughMiddle) return m.radius * m.sweep;
  const MeshPoint d = Sub(m.to.p, m.from.p);
  return std::sqrt(Dot(d, d));
}

namespace {

// The circle through a, b and c (b between them) as the APT generator
// takes it: in the first plane of the machine (XY, ZX, YZ) in which the
// three lie, or else in space; false when they lie on one line there (it
// then moves straight through b).
bool CircleThrough(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, PathMove* m) {
  constexpr double kFlat = 1e-5, kLine = 1.1920928955078125e-07;
  auto in = [](int plane, const MeshPoint& p) {
    return plane == 0 ? MeshPoint{p.x, p.y, p.z} : plane == 1 ? MeshPoint{p.z, p.x, p.y} : MeshPoint{p.y, p.z, p.x};
  };
  for (int plane = 0; plane < 3; ++plane) {
    const MeshPoint s = in(plane, a), q = in(plane, b), e = in(plane, c);
    if (std::fabs(s.z - q.z) >= kFlat || std::fabs(q.z - e.z) >= kFlat) continue;
    const double det = (q.y - s.y) * (e.x - q.x) - (e.y - q.y) * (q.x - s.x);
    if (std::fabs(det) < kLine) return false;
    break;
  }
  const MeshPoint u = Sub(b, a), v = Sub(c, a), w = Cross(u, v);
  const double ww = Dot(w, w);
  if (ww < 1e-18) return false;
  const MeshPoint vw = Cross(v, w), wu = Cross(w, u);
  const double uu = Dot(u, u), vv = Dot(v, v);
  m->centre = MeshPoint{a.x + (uu * vw.x + vv * wu.x) / (2 * ww), a.y + (uu * vw.y + vv * wu.y) / (2 * ww),
                        a.z + (uu * vw.z + vv * wu.z) / (2 * ww)};
  const MeshPoint ra = Sub(a, m->centre);
  m->radius = std::sqrt(Dot(ra, ra));
  m->e1 = Unit(ra);
  m->e2 = Cross(Unit(w), m->e1);  // a, b, c run counter-clockwise about w
  const MeshPoint rc = Sub(c, m->centre);
  m->sweep = std::atan2(Dot(rc, m->e2), Dot(rc, m->e1));
  if (m->sweep <= 0) m->sweep += 2 * M_PI;
  m->kind = PathMove::kThroughMiddle;
  return true;
}

}  // namespace

bool RapidFeed(int feed) { return feed == 2 || feed == 6; }

bool ReadToolpath3D(const char* path, Toolpath3D* out) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  int code = 0;
  double height = 0;
  bool ok = ReadPathHeader(f, &out->D, &out->R, &out->L, &code, &height) != kRecordEnd;
  double x = 0, y = 0, z = 0, i = 0, j = 0, k = 1;
  int feed = 0, type = 0;
  bool arc = false, middle = false;
  double cx = 0, cy = 0;
  int sense = 0;
  PathPosition mid;
  auto add = [out](PathMove m, const PathPosition& p) {
    if (!out->positions.empty()) {
      m.from = out->positions.back(), m.to = p, m.index = static_cast<int>(out->positions.size());
      out->moves.push_back(m);
    }
    out->positions.push_back(p);
  };
  ResetPathFrame();
  while (ok && (type = ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k)) != kRecordEnd) {
    if (type == kRecordArc) {
      arc = true, cx = x, cy = y, sense = feed;
      continue;
    }
    if (type > 1) continue;
    const PathPosition p{MeshPoint{x, y, z}, type == 1 ? Unit(MeshPoint{i, j, k}) : MeshPoint{0, 0, 1}, feed};
    // A point of code -1 is the middle of an arc to the next point; one
    // that another such point follows is a point of its own.
    if (middle) {
      middle = false;
      PathMove m;
      if (type != -1 && !out->positions.empty() && CircleThrough(out->positions.back().p, mid.p, p.p, &m)) {
        m.from = out->positions.back(), m.to = p, m.index = static_cast<int>(out->positions.size()) + 1;
        out->moves.push_back(m);
        mid.middle = true;
        out->positions.push_back(mid);
        out->positions.push_back(p);
        continue;
      }
      add(PathMove{}, mid);
    }
    if (type == -1 && !arc) {
      middle = true, mid = p;
      continue;
    }
    PathMove m;
    if (arc) m.kind = PathMove::kArcRecord, m.cx = cx, m.cy = cy, m.sense = sense;
    arc = false;
    add(m, p);
  }
  if (middle) add(PathMove{}, mid);
  EndPathFrame();
  std::fclose(f);
  return ok && !out->positions.empty();
}

Triangles EntityTriangles(Obj3D* entity) {
  EntMeshes meshes;
  EntListNode* list = nullptr;
  EntList_Append(&list, entity);
  const int status = meshes.TriangulateEntities(0, list, 2, 0, 0, kChord, kChord, 1e6);
  EntList_Free(&list);
  Triangles out;
  if (status != 0) return out;
  for (int m = 0; m < meshes.MeshCount; ++m) {
    const SurfaceMesh& s = *meshes.Meshes[m];
    for (int i = 0; i < s.FacetCount; ++i) {
      const IntTripleArray* f = s.Facets[i];
      if (!f || f->count != 3) continue;
      MeshPoint p[3];
      for (int k = 0; k < 3; ++k) {
        const int v = f->a[k];
        p[k] = v >= 0 ? s.Vertices[v] : s.ExtraVertices[-v];
      }
      out.push_back(Triangle{p[0], p[1], p[2]});
    }
  }
  return out;
}

TriangleIndex::TriangleIndex(const Triangles& model, double reach) : model_(model) {
  double x1 = -1e300, y1 = -1e300, z1 = -1e300;
  x0_ = y0_ = z0_ = 1e300;
  for (const Triangle& t : model_)
    for (const MeshPoint& p : {t.a, t.b, t.c}) {
      x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y), z0_ = std::min(z0_, p.z);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y), z1 = std::max(z1, p.z);
    }
  if (model_.empty()) x0_ = y0_ = z0_ = x1 = y1 = z1 = 0;
  reach_ = reach;
  cell_ = std::max(reach / 2, 0.5);
  nx_ = static_cast<int>((x1 - x0_) / cell_) + 1;
  ny_ = static_cast<int>((y1 - y0_) / cell_) + 1;
  nz_ = static_cast<int>((z1 - z0_) / cell_) + 1;
  cells_.resize(static_cast<size_t>(nx_) * ny_ * nz_);
  auto index = [](double v, double lo, double size, int n) {
    return std::clamp(static_cast<int>((v - lo) / size), 0, n - 1);
  };
  for (size_t n = 0; n < model_.size(); ++n) {
    const Triangle& t = model_[n];
    const int i0 = index(std::min({t.a.x, t.b.x, t.c.x}), x0_, cell_, nx_);
    const int i1 = index(std::max({t.a.x, t.b.x, t.c.x}), x0_, cell_, nx_);
    const int j0 = index(std::min({t.a.y, t.b.y, t.c.y}), y0_, cell_, ny_);
    const int j1 = index(std::max({t.a.y, t.b.y, t.c.y}), y0_, cell_, ny_);
    const int k0 = index(std::min({t.a.z, t.b.z, t.c.z}), z0_, cell_, nz_);
    const int k1 = index(std::max({t.a.z, t.b.z, t.c.z}), z0_, cell_, nz_);
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        for (int k = k0; k <= k1; ++k) cells_[(static_cast<size_t>(i) * ny_ + j) * nz_ + k].push_back(static_cast<int>(n));
    top_.push_back(std::max({t.a.z, t.b.z, t.c.z}));
  }
  stamp_.assign(model_.size(), 0);
}

// The triangles of every cell the cutter's column can meet: within the
// reach of the axis, from `floor` below the tip up to `column` above it
// (without end for a vertical axis).
void TriangleIndex::Gather(const MeshPoint& p, const MeshPoint& axis, double floor, double column) const {
  picked_.clear();
  if (++mark_ == 0) std::fill(stamp_.begin(), stamp_.end(), 0), mark_ = 1;
  const double reach = reach_;
  // The cell of v along one side of the grid, kept inside it.
  auto cell = [this](double v, double lo, int n) {
    return static_cast<int>(std::clamp(std::floor((v - lo) / cell_), -1.0, static_cast<double>(n)));
  };
  auto take_box = [&](double xa, double xb, double ya, double yb, double za, double zb) {
    const int i0 = std::max(0, cell(xa, x0_, nx_)), i1 = std::min(nx_ - 1, cell(xb, x0_, nx_));
    const int j0 = std::max(0, cell(ya, y0_, ny_)), j1 = std::min(ny_ - 1, cell(yb, y0_, ny_));
    const int k0 = std::max(0, cell(za, z0_, nz_)), k1 = std::min(nz_ - 1, cell(zb, z0_, nz_));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        for (int k = k0; k <= k1; ++k)
          for (int n : cells_[(static_cast<size_t>(i) * ny_ + j) * nz_ + k])
            if (stamp_[n] != mark_) stamp_[n] = mark_, picked_.push_back(n);
  };
  if (Vertical(axis)) {
    take_box(p.x - reach, p.x + reach, p.y - reach, p.y + reach, p.z + std::max(floor, -1e9), 1e300);
    return;
  }
  // Along the axis line from `floor` below the tip to the column's top, or
  // to the far side of the model's box, a cube about each step.
  const double span = cell_ * (nx_ + ny_ + nz_) + std::sqrt(Dot(Sub(p, MeshPoint{x0_, y0_, z0_}), Sub(p, MeshPoint{x0_, y0_, z0_})));
  const double start = std::max(floor, -span), end = std::min(column, span);
  for (double t = start; t <= end + 0.5 * cell_; t += 0.5 * cell_) {
    const MeshPoint q{p.x + t * axis.x, p.y + t * axis.y, p.z + t * axis.z};
    take_box(q.x - reach, q.x + reach, q.y - reach, q.y + reach, q.z - reach, q.z + reach);
  }
}

double TriangleIndex::DropAlong(const ReferenceCutter& c, const MeshPoint& p, const MeshPoint& axis, bool* found,
                                double floor, double column) const {
  *found = false;
  Gather(p, axis, floor, column);
  const bool vertical = Vertical(axis);
  const Frame frame = FrameAt(p, axis);
  // Highest bound first: the search stops at the first triangle whose
  // bound lies below the best contact.
  struct Candidate {
    double top;
    Triangle t;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(picked_.size());
  for (int n : picked_) {
    const Triangle& t = model_[n];
    const Triangle l = vertical ? Triangle{Sub(t.a, p), Sub(t.b, p), Sub(t.c, p)}
                                : Triangle{frame.Local(t.a), frame.Local(t.b), frame.Local(t.c)};
    // Beyond the cutter's radius in plan, or (tilted) past its length.
    const double r = c.D / 2;
    if (std::min({l.a.x, l.b.x, l.c.x}) > r || std::max({l.a.x, l.b.x, l.c.x}) < -r ||
        std::min({l.a.y, l.b.y, l.c.y}) > r || std::max({l.a.y, l.b.y, l.c.y}) < -r ||
        (!vertical && std::min({l.a.z, l.b.z, l.c.z}) > column))
      continue;
    // No contact lies above the triangle's top less the cutter's rise at
    // the nearest its plan box comes to the axis.
    const double dx = std::max({0.0, std::min({l.a.x, l.b.x, l.c.x}), -std::max({l.a.x, l.b.x, l.c.x})});
    const double dy = std::max({0.0, std::min({l.a.y, l.b.y, l.c.y}), -std::max({l.a.y, l.b.y, l.c.y})});
    const double top = vertical ? top_[n] - p.z : std::max({l.a.z, l.b.z, l.c.z});
    candidates.push_back({top - ReferenceProfile(c, std::min(std::hypot(dx, dy), r)), l});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.top > b.top; });
  double best = -1e300;
  for (const Candidate& k : candidates) {
    if (k.top <= best || k.top < floor) break;
    bool touched = false;
    const double z = ReferenceDropTriangle(k.t, c, 0.0, 0.0, &touched);
    if (touched && z > best) best = z, *found = true;
  }
  return best;
}

namespace {

// True when the cutter at s, shifted across its axis by `shift` in one of
// sixteen directions, lies clear of the model.
bool FreedSideways(const TriangleIndex& model, const ReferenceCutter& cutter, const PathPosition& s, double depth,
                   double shift, double clear, double column) {
  const Frame f = FrameAt(s.p, s.axis);
  for (int k = 0; k < 16; ++k) {
    const double a = k * M_PI / 8, u = shift * std::cos(a), v = shift * std::sin(a);
    const MeshPoint q{s.p.x + u * f.e1.x + v * f.e2.x, s.p.y + u * f.e1.y + v * f.e2.y,
                      s.p.z + u * f.e1.z + v * f.e2.z};
    bool found = false;
    const double drop = model.DropAlong(cutter, q, s.axis, &found, -clear, column);
    if (!found || drop <= depth) return true;
  }
  return false;
}

}  // namespace

double PositionClearance(const TriangleIndex& model, const ReferenceCutter& cutter, const PathPosition& s,
                         double depth, double allowed, double column, double clear, bool* found) {
  const double drop = model.DropAlong(cutter, s.p, s.axis, found, -clear, column);
  if (!*found) return clear;
  const double clearance = depth - drop;  // the tip lies at 0 along the axis
  // Where the model stands steep a height is a poor measure: a cutter
  // that a shift across its axis by the tolerance sets free reaches no
  // deeper into the model than that.
  if (clearance < -allowed && FreedSideways(model, cutter, s, depth, allowed, clear, column)) return -allowed;
  return clearance;
}

double CutterColumn(const Toolpath3D& path) { return path.L > 0 ? path.L : 10 * path.D; }

MoveReport CheckMoves(const TriangleIndex& model, const Toolpath3D& path, double tolerance, double depth,
                      double spacing, double clear) {
  MoveReport out;
  const ReferenceCutter cutter{path.D, path.R};
  const double column = CutterColumn(path);
  for (const PathMove& m : path.moves) {
    const bool rapid = RapidFeed(m.to.feed);
    const double length = MoveLength(m);
    const int n = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    // A rapid move may start or end where the cutter cuts (within the
    // tolerance, as a cutting position), but never reaches deeper into
    // the model than it lies at its ends.
    double rapid_allowed = kChord;
    if (rapid)
      for (const double t : {0.0, 1.0}) {
        bool found = false;
        const double c = PositionClearance(model, cutter, MoveAt(m, t), depth, tolerance, column, clear, &found);
        if (found) rapid_allowed = std::max(rapid_allowed, std::min(-c, tolerance) + kChord);
      }
    for (int i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      const PathPosition s = MoveAt(m, t);
      bool found = false;
      const double allowed = rapid ? rapid_allowed : tolerance;
      const double clearance = PositionClearance(model, cutter, s, depth, allowed, column, clear, &found);
      ++out.samples;
      if (!found) continue;
      double& worst = rapid ? out.rapid : out.cutting;
      if (clearance < worst) {
        worst = clearance;
        (rapid ? out.rapid_at : out.cutting_at) = s.p;
        (rapid ? out.rapid_move : out.cutting_move) = m.index;
      }
      if (clearance >= -allowed) continue;
      if (++out.failures <= 5) {
        char text[320];
        std::snprintf(text, sizeof text,
                      "%s move %d (feed %d) from (%.4f, %.4f, %.4f) to (%.4f, %.4f, %.4f): at t = %.3f, "
                      "(%.4f, %.4f, %.4f), the cutter lies %.6f %s the model",
                      rapid ? "rapid" : "cutting", m.index, m.to.feed, m.from.p.x, m.from.p.y, m.from.p.z, m.to.p.x,
                      m.to.p.y, m.to.p.z, t, s.p.x, s.p.y, s.p.z, std::fabs(clearance),
                      clearance < 0 ? "inside" : "above");
        out.first_failures.push_back(text);
      }
    }
  }
  return out;
}

namespace {

// The lowest height of the cutter's surface above q while its tip moves
// straight from a to b: the least of z(t) + profile(d(t)) over the stretch
// where the axis passes within the radius of q, a convex function there
// (d is convex in t and the profile convex and rising in d).
// With `beyond`, q counts as reached that far past the rim too.
double LowestOver(const ReferenceCutter& c, const MeshPoint& a, const MeshPoint& b, double qx, double qy,
                  double beyond = 0.0) {
  const double rad = c.D / 2 + beyond;
  const double ex = b.x - a.x, ey = b.y - a.y, h2 = ex * ex + ey * ey;
  const double ax = a.x - qx, ay = a.y - qy;
  double lo = 0, hi = 0;
  if (h2 < 1e-24) {
    if (ax * ax + ay * ay > rad * rad) return 1e300;
  } else {
    const double u = (ax * ex + ay * ey) / h2;
    const double disc = u * u - (ax * ax + ay * ay - rad * rad) / h2;
    if (disc < 0) return 1e300;
    lo = std::max(-u - std::sqrt(disc), 0.0), hi = std::min(-u + std::sqrt(disc), 1.0);
    if (lo > hi) return 1e300;
  }
  auto f = [&](double t) {
    const double d = std::min(std::hypot(ax + t * ex, ay + t * ey), c.D / 2);
    return a.z + t * (b.z - a.z) + ReferenceProfile(c, d);
  };
  const double g = (std::sqrt(5.0) - 1) / 2;
  double t1 = hi - g * (hi - lo), t2 = lo + g * (hi - lo), f1 = f(t1), f2 = f(t2);
  for (int i = 0; i < 50 && hi - lo > 1e-9; ++i) {
    if (f1 > f2) {
      lo = t1, t1 = t2, f1 = f2, t2 = lo + g * (hi - lo), f2 = f(t2);
    } else {
      hi = t2, t2 = t1, f2 = f1, t1 = hi - g * (hi - lo), f1 = f(t1);
    }
  }
  return std::min({f1, f2, f(lo), f(hi)});
}

}  // namespace

MaterialReport MaterialLeft(const Triangles& model, const Toolpath3D& path, double tolerance) {
  const ReferenceCutter cutter{path.D, path.R};
  constexpr double kCell = 2.0;
  const std::vector<PathPosition>& p = path.positions;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const PathPosition& q : p)
    x0 = std::min(x0, q.p.x), y0 = std::min(y0, q.p.y), x1 = std::max(x1, q.p.x), y1 = std::max(y1, q.p.y);
  const double reach = path.D / 2 + 1.0;
  x0 -= reach, y0 -= reach, x1 += reach, y1 += reach;
  const int nx = static_cast<int>((x1 - x0) / kCell) + 1, ny = static_cast<int>((y1 - y0) / kCell) + 1;
  // Each cell holds every move that passes within the reach of it.
  std::vector<std::vector<int>> cells(static_cast<size_t>(std::max(nx, 0)) * std::max(ny, 0));
  auto cell = [&](double v, double lo, int n) { return std::clamp(static_cast<int>((v - lo) / kCell), 0, n - 1); };
  for (size_t i = 1; i < p.size(); ++i) {
    const MeshPoint &a = p[i - 1].p, &b = p[i].p;
    for (int cx = cell(std::min(a.x, b.x) - reach, x0, nx); cx <= cell(std::max(a.x, b.x) + reach, x0, nx); ++cx)
      for (int cy = cell(std::min(a.y, b.y) - reach, y0, ny); cy <= cell(std::max(a.y, b.y) + reach, y0, ny); ++cy)
        cells[static_cast<size_t>(cx) * ny + cy].push_back(static_cast<int>(i));
  }
  MaterialReport out;
  for (const Triangle& t : model) {
    const MeshPoint n = Unit(Cross(Sub(t.b, t.a), Sub(t.c, t.a)));
    const double up = std::fabs(n.z);
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; i + j <= 4; ++j) {
        const double a = i / 4.0, b = j / 4.0, c = 1 - a - b;
        const MeshPoint s{a * t.a.x + b * t.b.x + c * t.c.x, a * t.a.y + b * t.b.y + c * t.c.y,
                          a * t.a.z + b * t.b.z + c * t.c.z};
        if (up < 0.1) {
          ++out.steep;
          continue;
        }
        double lowest = 1e300;
        // A point on the rim is reached, though rounding may put it just
        // beyond: the rim is widened where nothing else reaches.
        for (const double beyond : {0.0, kChord}) {
          if (lowest < 1e299) break;
          if (s.x >= x0 && s.x <= x1 && s.y >= y0 && s.y <= y1)
            for (int k : cells[static_cast<size_t>(cell(s.x, x0, nx)) * ny + cell(s.y, y0, ny)]) {
              const MeshPoint &a = p[k - 1].p, &b = p[k].p;
              // No lower than the lower end; not at all beyond the reach.
              const double r = path.D / 2 + beyond;
              if (std::min(a.z, b.z) >= lowest || std::min(a.x, b.x) > s.x + r || std::max(a.x, b.x) < s.x - r ||
                  std::min(a.y, b.y) > s.y + r || std::max(a.y, b.y) < s.y - r)
                continue;
              lowest = std::min(lowest, LowestOver(cutter, a, b, s.x, s.y, beyond));
            }
        }
        ++out.samples;
        if (lowest > 1e299) {
          if (++out.unmachined == 1) out.unmachined_at = s;
          ++out.failures;
          continue;
        }
        const double left = (lowest - s.z) * up;
        if (left > out.worst) out.worst = left, out.at = s;
        if (left > tolerance) ++out.failures;
      }
  }
  return out;
}

}  // namespace zor::mesh::test
