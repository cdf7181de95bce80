// The model text file of the translated entities: a title, the nine header
// lines a merge skips, and one ":ENTITY" record per entity. Level -1 puts
// the entities on the working level of the model they are merged into.
#include <cmath>
#include <cstdio>

#include "model_items.h"
#include "platform/replace_file.h"

namespace trans {
namespace {

constexpr int kTypeSurface = 4;
constexpr int kTypeOnSurface = 0x10000;
constexpr int kTypeTrimmed = 0x20000;
constexpr int kSurfSpline = 6;

struct Out {
  std::FILE* f;
  bool ok = true;
  template <class... A>
  void line(const char* format, A... a) {
    if (ok && std::fprintf(f, format, a...) < 0) ok = false;
  }
  // A line without values is written as it stands.
  void line(const char* text) {
    if (ok && std::fputs(text, f) < 0) ok = false;
  }
  void point(const P3& p) { line(" %.17g %.17g %.17g\n", p.x, p.y, p.z); }
  void real(double v) { line("%.17g\n", v); }
};

void head(Out& o, int type, const std::vector<P3>& points) {
  P3 lo = points.empty() ? P3{} : points[0], hi = lo;
  for (const P3& p : points) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  o.line(":ENTITY\n%4d %4d\n%4d %4d %4d visibility color style\n", type, -1, 1, 0, 0);
  o.line("%.17g %.17g %.17g %.17g %.17g %.17g dim\n", lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
}

void curve(Out& o, int type, const std::vector<P3>& points) {
  head(o, type, points);
  if (type == kItemPoint) {
    o.point(points.front());
    return;
  }
  o.line(" %4d %14.5e %4d\n", static_cast<int>(points.size()), 0.0, 0);
  for (const P3& p : points) o.point(p);
}

void surface(Out& o, const SurfaceItem& s) {
  const bool trimmed = !s.loops.empty();
  head(o, kTypeSurface | (trimmed ? kTypeTrimmed : 0), s.poles);
  o.line(" %.17g %.17g %4d %.17g %8d\n", 1.0, 1.0, kSurfSpline, 0.0, 0);
  o.line(" %4d %4d %4d %4d\n", s.u_order, s.v_order, s.u_count, s.v_count);
  o.line(" %.17g %.17g %.17g %.17g\n", s.interval[0], s.interval[1], s.interval[2], s.interval[3]);
  for (double k : s.u_knots) o.real(k);
  for (double k : s.v_knots) o.real(k);
  for (double w : s.weights) o.real(w);
  for (const P3& p : s.poles) o.point(p);
  // No display lines: the loader computes them from the model's settings.
  o.line(" %4d %4d %4d %4d %4d\n", 0, 0, 0, 0, 0);
  if (!trimmed) return;
  o.line(" %4d\n", static_cast<int>(s.loops.size()));
  for (const auto& loop : s.loops) curve(o, kItemPolyline | kTypeOnSurface, loop);
}

}  // namespace

bool write_model_text(const std::string& path, const std::string& title, const ModelItems& items) {
  plat::FileReplacement file(path);
  if (!file.is_open()) return false;
  Out o{file.file()};
  o.line("%s\n:HEADER\n", title.c_str());
  for (int i = 0; i < 9; ++i) o.line("0\n");
  for (const CurveItem& c : items.curves)
    if (!c.points.empty()) curve(o, c.type, c.points);
  for (const SurfaceItem& s : items.surfaces) surface(o, s);
  return o.ok && file.commit();
}

}  // namespace trans
