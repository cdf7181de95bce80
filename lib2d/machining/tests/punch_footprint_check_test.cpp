// The hits of the nibblers checked independently on seeded contours: every
// footprint (the punch's rectangle or circle put at each hit, the hits of
// a record spread from the previous point to its own) is tested by brute
// force against the contour, and none reaches the part side beyond 1e-6;
// along every nibbled edge the union of the footprints (Clipper) leaves no
// web deeper than the cusp height.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "contour/records.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "platform/crt_random.h"
#include "selection_fixture.h"

#ifdef ZOR_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

using namespace zor2d;

struct Pt {
  double x, y;
};

// The hits of a punch toolpath's point records (a record of n hits spreads
// them from the previous point to its own, an arc record's through its
// middle point is left out: the checks use lines only).
std::vector<Pt> hits_of(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<Pt> hits;
  Pt last{0, 0};
  while (std::getline(in, line)) {
    const int code = std::atoi(line.c_str());
    if (code != 0 && code != -1) continue;
    std::getline(in, line);
    double x = 0, y = 0, z = 0;
    int n = 0;
    std::istringstream(line) >> x >> y >> z >> n;
    if (code == 0 && n == 1) hits.push_back({x, y});
    for (int i = 0; code == 0 && n >= 2 && i < n; ++i)
      hits.push_back({last.x + (x - last.x) * i / (n - 1), last.y + (y - last.y) * i / (n - 1)});
    if (code == 0) last = {x, y};
  }
  return hits;
}

// Distance from p to the polygon's boundary, and whether p lies inside.
double boundary_distance(const std::vector<Pt>& poly, Pt p, bool* inside) {
  double best = 1e300;
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[j], b = poly[i];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    const double vx = b.x - a.x, vy = b.y - a.y, l2 = vx * vx + vy * vy;
    double t = l2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    best = std::min(best, std::hypot(p.x - a.x - t * vx, p.y - a.y - t * vy));
  }
  *inside = in;
  return best;
}

// The outline of a footprint, densely sampled.
std::vector<Pt> rect_outline(Pt c, double w, double h) {
  std::vector<Pt> out;
  const int k = 40;
  for (int i = 0; i < k; ++i) {
    const double t = static_cast<double>(i) / k;
    out.push_back({c.x - w / 2 + w * t, c.y - h / 2});
    out.push_back({c.x + w / 2, c.y - h / 2 + h * t});
    out.push_back({c.x + w / 2 - w * t, c.y + h / 2});
    out.push_back({c.x - w / 2, c.y + h / 2 - h * t});
  }
  return out;
}

std::vector<Pt> circle_outline(Pt c, double r, int k = 720) {
  std::vector<Pt> out;
  for (int i = 0; i < k; ++i) {
    const double a = 6.283185307179586 * i / k;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return out;
}

BCnt* contour_of(const std::vector<Pt>& poly) {
  BCntElement* chain = nullptr;
  BCntElement* cur = nullptr;
  for (size_t i = 0; i <= poly.size(); ++i) {
    const Pt p = poly[i % poly.size()];
    AddBCntElement(&cur, static_cast<int>(i), i ? 1 : 0, 0, p.x, p.y, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!chain) chain = cur;
  }
  BCnt* c = nullptr;
  AddBCnt(&c, 0, chain, cur, 1);
  return c;
}

class PunchFootprints : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    FreeBCntList(&rect_nibbling_samples());
    hit_list().clear();
    std::filesystem::remove("path.tmp");
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    SelectionTest::TearDown();
  }
  template <class F>
  std::vector<Pt> hits(F body) {
    int error = 0;
    CreateTextToolpath("path.tmp", &error);
    body();
    CloseTextToolpath();
    return hits_of(slurp("path.tmp"));
  }
  // No footprint point outside the contour farther than 1e-6.
  static void expect_inside(const std::vector<Pt>& poly, const std::vector<std::vector<Pt>>& footprints,
                            const std::string& what) {
    for (const auto& f : footprints)
      for (const Pt& p : f) {
        bool inside = false;
        const double d = boundary_distance(poly, p, &inside);
        if (!inside && d > 1e-6) {
          ADD_FAILURE() << what << ": a footprint reaches (" << p.x << ", " << p.y << "), " << d
                        << " beyond the contour";
          return;
        }
      }
  }
#ifdef ZOR_HAVE_CLIPPER
  static constexpr double kScale = 1e5;
  static ClipperLib::Path path_of(const std::vector<Pt>& pts) {
    ClipperLib::Path p;
    for (const Pt& q : pts)
      p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                   static_cast<ClipperLib::cInt>(std::llround(q.y * kScale))});
    return p;
  }
  static ClipperLib::Paths union_of(const std::vector<std::vector<Pt>>& footprints) {
    ClipperLib::Clipper c;
    for (const auto& f : footprints) c.AddPath(path_of(f), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
  }
  static bool covered(const ClipperLib::Paths& u, Pt p) {
    const ClipperLib::IntPoint q{static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                                 static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))};
    int inside = 0;
    for (const auto& path : u) {
      const int r = ClipperLib::PointInPolygon(q, path);
      if (r != 0) inside += ClipperLib::Orientation(path) ? 1 : -1;
    }
    return inside > 0;
  }
#endif
  std::filesystem::path old_cwd_;
};

// Rectangular punches clearing along the inside of seeded rectangles and
// L-shapes (counter-clockwise: the punch on the left works inside).
TEST_F(PunchFootprints, RectangularNibblingStaysInsideAndLeavesNoWeb) {
  plat::CrtRandom rng(104);
  auto uniform = [&](double a, double b) { return a + (b - a) * rng.next() / plat::CrtRandom::kMax; };
  for (int round = 0; round < 12; ++round) {
    const double w = std::round(uniform(6, 20)), h = std::round(uniform(4, 14)), f = uniform(0.1, 0.5);
    const double W = uniform(40, 120), H = uniform(40, 90);
    std::vector<Pt> poly = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    if (round % 2) {
      const double cx = uniform(25, W - 5), cy = uniform(25, H - 5);
      poly = {{0, 0}, {W, 0}, {W, cy}, {cx, cy}, {cx, H}, {0, H}};
    }
    BCnt* c = contour_of(poly);
    rect_nibbling_samples() = SpacePointsAlongContour(c, 0.05);
    hit_list().clear();
    const RectPunch punch{w, h, 0};
    NibbleRectAlongEdges(c, punch, f, 1, 1, 1);
    // The hits as the list holds them (the file keeps 8 digits).
    std::vector<Pt> at;
    Pt last{0, 0};
    for (const PunchHit& q : hit_list()) {
      if (q.n == 1) at.push_back({q.x, q.y});
      for (int i = 0; q.n >= 2 && i < q.n; ++i)
        at.push_back({last.x + (q.x - last.x) * i / (q.n - 1), last.y + (q.y - last.y) * i / (q.n - 1)});
      last = {q.x, q.y};
    }
    std::ostringstream what;
    what << "round " << round << ", punch " << w << "x" << h << ", f " << f;
    ASSERT_FALSE(at.empty()) << what.str();
    std::vector<std::vector<Pt>> footprints;
    for (const Pt& p : at) footprints.push_back(rect_outline(p, w, h));
    expect_inside(poly, footprints, what.str());
#ifdef ZOR_HAVE_CLIPPER
    // Every edge the punch fits along is cut clean: points just inside it
    // lie in the union of the footprints.
    std::vector<std::vector<Pt>> corners;
    for (const Pt& p : at)
      corners.push_back({{p.x - w / 2, p.y - h / 2}, {p.x + w / 2, p.y - h / 2}, {p.x + w / 2, p.y + h / 2},
                         {p.x - w / 2, p.y + h / 2}});
    const ClipperLib::Paths u = union_of(corners);
    for (size_t i = 0; i < poly.size(); ++i) {
      const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double flat = std::fabs(b.y - a.y) < 1e-9 ? w : h;
      if (len < flat) continue;
      const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
      for (double s = 0.01; s <= len - 0.01; s += 0.25) {
        const Pt p{a.x + tx * s - ty * 1e-3, a.y + ty * s + tx * 1e-3};
        bool inside = false;
        if (boundary_distance(poly, p, &inside) < 1e-3 * 0.5 || !inside) continue;
        EXPECT_TRUE(covered(u, p)) << what.str() << ": a web at (" << p.x << ", " << p.y << ")";
        if (!covered(u, p)) break;
      }
    }
#endif
    FreeBCntList(&rect_nibbling_samples());
    FreeBCntList(&c);
  }
}

// A round punch along the path of its centre inside seeded rectangles (the
// rectangle shrunk by the radius), the step from the cusp height.
TEST_F(PunchFootprints, RoundNibblingStaysInsideAndLeavesNoWebAboveTheCusp) {
  plat::CrtRandom rng(1104);
  auto uniform = [&](double a, double b) { return a + (b - a) * rng.next() / plat::CrtRandom::kMax; };
  for (int round = 0; round < 8; ++round) {
    // Small enough that the file's eight digits keep 1e-7.
    const double R = uniform(0.2, 0.8), hCusp = uniform(0.005, 0.05);
    const double W = uniform(4, 9.9), H = uniform(3, 9.9);
    const std::vector<Pt> poly = {{0, 0}, {W, 0}, {W, H}, {0, H}};
    BCnt* path = contour_of({{R, R}, {W - R, R}, {W - R, H - R}, {R, H - R}});
    const std::vector<Pt> at = hits([&] { PunchAlongContour(path, nullptr, R, R, -1e9, -1e9, R, hCusp, R, 1, 1); });
    std::ostringstream what;
    what << "round " << round << ", R " << R << ", cusp " << hCusp;
    ASSERT_FALSE(at.empty()) << what.str();
    std::vector<std::vector<Pt>> footprints;
    for (const Pt& p : at) footprints.push_back(circle_outline(p, R));
    expect_inside(poly, footprints, what.str());
#ifdef ZOR_HAVE_CLIPPER
    const ClipperLib::Paths u = union_of(footprints);
    // Along each side, away from the corners the circle cannot reach, a
    // point deeper than the cusp height lies in the union.
    const double depth = hCusp + 1e-4;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double tx = (b.x - a.x) / len, ty = (b.y - a.y) / len;
      for (double s = R; s <= len - R; s += 0.01) {
        const Pt p{a.x + tx * s - ty * depth, a.y + ty * s + tx * depth};
        if (!covered(u, p)) {
          ADD_FAILURE() << what.str() << ": a web deeper than the cusp at (" << p.x << ", " << p.y << ")";
          break;
        }
      }
    }
#endif
    FreeBCntList(&path);
  }
}

}  // namespace
