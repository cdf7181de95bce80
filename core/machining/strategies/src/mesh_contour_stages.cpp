// The stages of the mesh contour on plain point lists: every output point
// lies at z = 0 and only plan distances count.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/contact_query.h"
#include "strategies/mesh_contour.h"

namespace zor::strategies {
namespace {

constexpr double kParallel = 1.1920928955078125e-07;
constexpr double kShortChord = 2.220446049250313e-16;

MeshPoint Flat(const MeshPoint& p) { return MeshPoint{p.x, p.y, 0.0}; }
double Plan(const MeshPoint& a, const MeshPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double PlanDot(const MeshPoint& a0, const MeshPoint& a1, const MeshPoint& b0, const MeshPoint& b1) {
  return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y);
}
// The point j/k of the way from a to b, flat.
MeshPoint Between(const MeshPoint& a, const MeshPoint& b, int j, int k) {
  const double f = static_cast<double>(j) / k;
  return MeshPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, 0.0};
}
int Spans(double length, double h) { return static_cast<int>(std::ceil(length / h)); }

// The contact of every input point, once.
ContourPoints Contacts(const ContourPoints& in, ContactOf contact) {
  ContourPoints c;
  c.reserve(in.size());
  for (const MeshPoint& p : in) c.push_back(contact(p));
  return c;
}

// The k points of the way from a to b after a (b last).
void AddSpans(ContourPoints& out, const MeshPoint& a, const MeshPoint& b, int k) {
  for (int j = 1; j <= k; ++j) out.push_back(Between(a, b, j, k));
}

// The segments (p[j - 1], p[j]) of a line in a uniform grid over its plan
// box, by the cells their boxes cover: the crossing search of the loop cut
// tests only segments that share a cell, not every later one.
class SegmentGrid {
 public:
  explicit SegmentGrid(const ContourPoints& p) {
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    x0_ = x1_ = p[0].x;
    y0_ = y1_ = p[0].y;
    double total = 0.0;
    for (int j = 1; j < n; ++j) {
      x0_ = std::fmin(x0_, p[j].x), x1_ = std::fmax(x1_, p[j].x);
      y0_ = std::fmin(y0_, p[j].y), y1_ = std::fmax(y1_, p[j].y);
      total += Plan(p[j - 1], p[j]);
    }
    // About one segment's length per cell, at most 1024 cells a side.
    const double extent = std::fmax(x1_ - x0_, y1_ - y0_);
    cell_ = std::fmax(total / (n - 1), extent / 1024.0);
    if (!(cell_ > 0.0)) cell_ = 1.0;
    nx_ = static_cast<int>((x1_ - x0_) / cell_) + 1;
    ny_ = static_cast<int>((y1_ - y0_) / cell_) + 1;
    cells_.assign(static_cast<size_t>(nx_) * ny_, {});
    for (int j = 1; j < n; ++j) ForCells(p[j - 1], p[j], [&](size_t c) { cells_[c].push_back(j); });
  }
  // The segments sharing a cell with (a, b), ascending, each once.
  void Candidates(const MeshPoint& a, const MeshPoint& b, std::vector<int>* out) const {
    out->clear();
    if (cells_.empty()) return;
    ForCells(a, b, [&](size_t c) { out->insert(out->end(), cells_[c].begin(), cells_[c].end()); });
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }

 private:
  int Column(double x) const { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); }
  template <class F>
  void ForCells(const MeshPoint& a, const MeshPoint& b, F f) const {
    const int c0 = Column(std::fmin(a.x, b.x)), c1 = Column(std::fmax(a.x, b.x));
    const int r0 = Row(std::fmin(a.y, b.y)), r1 = Row(std::fmax(a.y, b.y));
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r) f(static_cast<size_t>(c) * ny_ + r);
  }
  double x0_ = 0.0, x1_ = 0.0, y0_ = 0.0, y1_ = 0.0, cell_ = 1.0;
  int nx_ = 0, ny_ = 0;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

double MeshContourStep(double diameter, double t) {
  const double r = diameter * 0.5;
  return r <= t ? t : 2.0 * std::sqrt((r - t) * t);
}

MeshPoint ModelContact(const MeshPoint& p) {
  int status = 0;
  MeshPoint axis{p.x, p.y, 0.0};
  mesh::DropCutterContact(&status, p.x, p.y, &axis);
  if (status == 1) return Flat(axis);
  axis = MeshPoint{p.x, p.y, 0.0};
  mesh::DropCutterContactAlt(&status, p.x, p.y, &axis);
  return status == 1 ? Flat(axis) : Flat(p);
}

double MaxDeviationFromChord(const MeshPoint& a, const MeshPoint& b, const MeshPoint* points, int count) {
  double best = -1000.0;
  const double bx = b.x - a.x, by = b.y - a.y;
  const double len2 = bx * bx + by * by;
  for (int i = 0; i < count; ++i) {
    const MeshPoint& p = points[i];
    const double u = ((p.x - a.x) * bx + (p.y - a.y) * by) / len2;
    MeshPoint q = a;
    if (len2 < kShortChord || u < 0.0) {
      q = a;
    } else if (u > 1.0) {
      q = b;
    } else {
      q = MeshPoint{a.x + u * bx, a.y + u * by, 0.0};
    }
    const double d = Plan(p, q);
    if (d > best) best = d;
  }
  return best;
}

int SegmentIntersectXY(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, const MeshPoint& d,
                       MeshPoint* x, double* t) {
  const double bx = b.x - a.x, by = b.y - a.y;
  const double ex = c.x - d.x, ey = c.y - d.y;
  const double cx = c.x - a.x, cy = c.y - a.y;
  const double det = ey * bx - ex * by;
  if (std::fabs(det) < kParallel) return 0;
  const double tt = (cx * ey - cy * ex) / det;
  const double u = (cy * bx - cx * by) / det;
  if (tt < 0.0 || tt > 1.0 || u < 0.0 || u > 1.0) return 0;
  *t = tt;
  *x = MeshPoint{a.x + tt * bx, a.y + tt * by, 0.0};
  return 1;
}

ContourPoints ContourResample(const ContourPoints& in, double h) {
  ContourPoints out;
  if (in.empty()) return out;
  out.push_back(Flat(in[0]));
  for (size_t i = 1; i < in.size(); ++i) {
    const int k = Spans(Plan(in[i - 1], in[i]), h);
    if (k == 1) out.push_back(Flat(in[i]));
    if (k >= 2) AddSpans(out, in[i - 1], in[i], k);
  }
  return out;
}

ContourPoints ContourDropReversals(const ContourPoints& in, ContactOf contact) {
  ContourPoints out;
  if (in.empty()) return out;
  const size_t n = in.size();
  const ContourPoints c = Contacts(in, contact);
  out.push_back(Flat(in[0]));
  for (size_t i = 1; i + 1 < n; ++i)
    if (PlanDot(c[i - 1], c[i], c[i], c[i + 1]) > 0.0) out.push_back(Flat(in[i]));
  out.push_back(Flat(in[n - 1]));
  return out;
}

ContourPoints ContourRefine(const ContourPoints& in, double h, ContactOf contact) {
  ContourPoints out;
  if (in.empty()) return out;
  const ContourPoints c = Contacts(in, contact);
  out.push_back(Flat(in[0]));
  for (size_t i = 1; i < in.size(); ++i) {
    const int k = Spans(Plan(c[i - 1], c[i]), h);
    if (k >= 3 && PlanDot(c[i - 1], c[i], in[i - 1], in[i]) > 0.0)
      AddSpans(out, in[i - 1], in[i], k);
    else
      out.push_back(Flat(in[i]));
  }
  return out;
}

ContourPoints ContourToContacts(const ContourPoints& in, double h, ContactOf contact) {
  ContourPoints out;
  if (in.empty()) return out;
  const ContourPoints c = Contacts(in, contact);
  out.push_back(c[0]);
  for (size_t i = 1; i < in.size(); ++i) {
    const MeshPoint &P0 = in[i - 1], &P1 = in[i], &C0 = c[i - 1], &C1 = c[i];
    const double dc = Plan(C0, C1);
    const int k = Spans(dc, h);
    // The contact swings about a corner while the axis hardly moves: the
    // points go round the corner at the radius changing from r0 to r1.
    if (k >= 3 && dc >= 10.0 * Plan(P0, P1) && PlanDot(C0, C1, P0, P1) > 0.0) {
      const double r0 = Plan(P0, C0), r1 = Plan(P1, C1);
      for (int j = 1; j <= k; ++j) {
        const MeshPoint Q = Between(P0, P1, j, k), D = Between(C0, C1, j, k);
        const double s = r0 + j * (r1 - r0) / k;
        const double d = std::fmax(Plan(Q, D), kParallel);
        out.push_back(MeshPoint{Q.x + (D.x - Q.x) * s / d, Q.y + (D.y - Q.y) * s / d, 0.0});
      }
    } else {
      out.push_back(C1);
    }
  }
  return out;
}

ContourPoints ContourSmooth(const ContourPoints& in) {
  ContourPoints out;
  if (in.empty()) return out;
  const size_t n = in.size();
  out.push_back(Flat(in[0]));
  for (size_t i = 1; i + 1 < n; ++i)
    out.push_back(MeshPoint{(in[i - 1].x + in[i + 1].x) / 6.0 + 2.0 * in[i].x / 3.0,
                            (in[i - 1].y + in[i + 1].y) / 6.0 + 2.0 * in[i].y / 3.0, 0.0});
  out.push_back(Flat(in[n - 1]));
  return out;
}

ContourPoints ContourCutLoops(const ContourPoints& in) {
  ContourPoints out;
  if (in.empty()) return out;
  const int n = static_cast<int>(in.size());
  const SegmentGrid grid(in);
  std::vector<int> candidates;
  out.push_back(Flat(in[0]));
  for (int i = 1; i < n; ++i) {
    int found = -1;
    double best_t = 0.0;
    MeshPoint best_x{0.0, 0.0, 0.0};
    // Only segments whose boxes share a cell with this one can cross it;
    // in order of j, so that of equal parameters the first found stays.
    grid.Candidates(in[i - 1], in[i], &candidates);
    for (int j : candidates) {
      if (j <= i + 1 || j - i >= 0.6 * n) continue;
      MeshPoint x;
      double t = 0.0;
      if (!SegmentIntersectXY(in[i - 1], in[i], in[j - 1], in[j], &x, &t)) continue;
      if (found < 0 || t < best_t) found = j, best_t = t, best_x = x;
    }
    // The two ends of a closed line meet at its first and last segments.
    if (found < 0 || (i == 1 && found == n - 1)) {
      out.push_back(Flat(in[i]));
    } else {
      out.push_back(best_x);
      i = found - 1;
    }
  }
  return out;
}

ContourPoints ContourSimplify(const ContourPoints& in, double t) {
  ContourPoints out;
  if (in.empty()) return out;
  const int n = static_cast<int>(in.size());
  out.push_back(Flat(in[0]));
  int a = 0;
  for (int i = 2; i < n; ++i) {
    if (MaxDeviationFromChord(in[a], in[i], &in[a], i - a + 1) > t) {
      out.push_back(Flat(in[i - 1]));
      a = i - 1;
    }
  }
  if (n > 1) out.push_back(Flat(in[n - 1]));
  return out;
}

}  // namespace zor::strategies
