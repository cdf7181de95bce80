#pragma once
// A small driver for the engraving cells: machining contours from point
// lists in the contour builder, every contour linked with every other, the
// cells built at a pass radius, and the written cell points collected.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/settings2d.h"

namespace cells_test {

struct P2 {
  double x, y;
};
using Polygon = std::vector<P2>;

struct Written {
  double x, y, r;
  int site, obstacle;
  bool arc;
};

inline std::vector<Written>& written() {
  static std::vector<Written> w;
  return w;
}

inline void CollectPoint(double x, double y, double r, int site, int obstacle) {
  written().push_back({x, y, r, site, obstacle, false});
}

inline void CollectArc(double x, double y, double r, double, double, double, double, int site, int obstacle) {
  written().push_back({x, y, r, site, obstacle, true});
}

// Distance from (px, py) to the segment a-b.
inline double SegmentDistance(double px, double py, const P2& a, const P2& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// On any test base (a drawing test puts the view's fixture under it).
template <class Base>
class CellsTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    baseline_ = ContourLiveBlocks();
    zor2d::FreeMillCoreContours();
    zor2d::FreeBCntBuilder();
    zor2d::cell_output_sink() = {&CollectPoint, &CollectArc};
    written().clear();
    set_Zor_epsilon_2d(0.01);
  }
  void TearDown() override {
    Release();
    zor2d::FreeMillCoreContours();
    zor2d::cell_output_sink() = {&zor2d::AddCellPoint, &zor2d::AddCellArc};
    EXPECT_EQ(ContourLiveBlocks(), baseline_);
    Base::TearDown();
  }
  // Frees the working list with its cells and the link state.
  void Release() {
    zor2d::BCntBuilder& b = zor2d::bcnt_builder();
    if (working_) {
      zor2d::DetachBCntBuilder();
      b.head = working_;
      working_ = nullptr;
    }
    zor2d::FreeMillCoreCells();
    zor2d::FreeBuilderSegmentList();
    zor2d::FreeBuilderPointList();
    zor2d::FreeBCntBuilder();
    zor2d::MillCore& m = zor2d::mill_core();
    m.linkMatrix = nullptr;
    m.orientations = nullptr;
    m.contourCount = 0;
  }
  // Closed polygons (the first point repeated at the end) or open
  // polylines, one contour each, linked all with all.
  void Build(const std::vector<Polygon>& polys, bool close = true) {
    zor2d::FreeBCntBuilder();
    for (const Polygon& p : polys) {
      zor2d::BCntBuilderNewContour();
      for (const P2& q : p) zor2d::BCntBuilderAddLine(q.x, q.y);
      if (close && !p.empty()) zor2d::BCntBuilderAddLine(p[0].x, p[0].y);
    }
    polys_ = polys;
    closed_ = close;
    Link();
  }
  void Link() {
    int n = 0;
    for (BCnt* c = zor2d::bcnt_builder().head; c; c = c->next) ++n;
    matrix_.assign(static_cast<size_t>(n) * n, 1);
    zor2d::MillCore& m = zor2d::mill_core();
    m.linkMatrix = n > 1 ? matrix_.data() : nullptr;
    m.contourCount = n;
  }
  // Builds the cells at pass radius r.
  int Cells(double r) {
    zor2d::SetContourMillParams(r, 0, 10, 0, 0, 0);
    zor2d::SetMillCoreBaseReach();
    return zor2d::BuildMillCoreCells(0);
  }
  // The written V-carve points.
  std::vector<Written> VCarve() {
    written().clear();
    zor2d::WriteVCarvePasses(zor2d::bcnt_builder().head, nullptr);
    return written();
  }
  // Traces the offsets; the traced list is kept apart from the working list.
  BCnt* Trace() {
    working_ = zor2d::bcnt_builder().head;
    EXPECT_EQ(zor2d::TraceOffsetContours(working_, nullptr), 1);
    BCnt* traced = zor2d::TakeBCntBuilderList();
    zor2d::bcnt_builder().head = working_;
    return traced;
  }
  std::vector<std::pair<P2, P2>> Segments() const {
    std::vector<std::pair<P2, P2>> s;
    for (const Polygon& p : polys_)
      for (size_t i = 0; i + 1 < p.size() + (closed_ ? 1 : 0); ++i) s.push_back({p[i], p[(i + 1) % p.size()]});
    return s;
  }
  double Distance(double x, double y) const {
    double d = 1e300;
    for (const auto& s : Segments()) d = std::fmin(d, SegmentDistance(x, y, s.first, s.second));
    return d;
  }
  bool Inside(double x, double y) const {
    bool in = false;
    for (const Polygon& p : polys_)
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
          in = !in;
    return in;
  }
  long baseline_ = 0;
  std::vector<Polygon> polys_;
  bool closed_ = true;
  std::vector<int8_t> matrix_;
  BCnt* working_ = nullptr;
};

using CellsTest = CellsTestOn<::testing::Test>;

inline Polygon Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

inline Polygon Reversed(Polygon p) { return Polygon(p.rbegin(), p.rend()); }

}  // namespace cells_test
