// Hit tests on the screen images, in integer device pixels.
#include "model/screen_image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/session.h"
#include "model/views.h"

namespace zor::model {
namespace {

// Segment ends are whole pixels, so a length is either 0 or at least 1; this bound only separates
// the two before a division.
constexpr double kZero = 1.1920928955078125e-7;

// State shared by the searches below. Each kind of search keeps its own last id, so a point pick,
// a segment pick and a rectangle pick can be stepped through without disturbing one another.
struct Pick {
  double aperture = 0.01;
  // Squared distance in device pixels, compared with a strict less-than: 32 accepts anything
  // nearer than about 5.66 pixels.
  int tol2 = 32;
  // The id each search returned last.
  int last_point = 0, last_segment = 0, last_rect = 0;
  // The private context of the flattening, made once and kept.
  HDC flatten_dc = nullptr;
  HBITMAP flatten_bitmap = nullptr;
};

Pick& P() { return session().state<Pick>(); }

bool box_contains(const RECT& b, int widen, int x, int y) {
  return x >= b.left - widen && x <= b.right + widen && y >= b.top - widen && y <= b.bottom + widen;
}

// Touching edges count as overlap. The corners must come ordered, x1 <= x2 and y1 <= y2.
bool boxes_overlap(const RECT& b, int x1, int y1, int x2, int y2) {
  return b.left <= x2 && b.right >= x1 && b.top <= y2 && b.bottom >= y1;
}

// The images a search visits: from the lowest id, or after the one it
// returned last.
GksImage* start_image(int cursor, int last) {
  // The cursor only tells a new search (0) from a continued one; the place to resume comes from
  // `last`. Comparing ids instead of keeping a pointer means the last image need not still exist,
  // but the list must be in rising id order: with ids 3, 7, 9 and last 7, the search resumes at 9.
  GksImage* g = gks_first_image();
  if (cursor == 0) return g;
  while (g && g->id <= last) g = g->next;
  return g;
}

bool pickable(const GksImage* g) { return (g->flags & kImageShown) && (g->flags & kImagePickable); }

// The points a primitive covers on the screen: its own, or the flattened
// spans of a Bezier polyline.
std::vector<POINT> line_points(const GksPrimitive* p, bool* ok) {
  *ok = true;
  if (p->kind != kPrimBezier) return std::vector<POINT>(p->points, p->points + p->count);
  std::vector<POINT> out;
  // Neighbouring spans share an end point, so 7 control points give the spans starting at 0 and 3.
  // An incomplete span at the end is left out.
  for (int i = 0; i + 3 < p->count; i += 3) {
    int n = 0;
    POINT* f = gks_flatten_bezier(p->points + i, &n);
    // One failed span drops the whole primitive; callers must test `ok`, since an empty result
    // alone does not tell them why.
    if (!f) {
      *ok = false;
      return {};
    }
    // The first point of a later span repeats the end of the one before, so it is skipped to avoid
    // a zero-length segment.
    out.insert(out.end(), f + (out.empty() ? 0 : 1), f + n);
    std::free(f);
  }
  if (out.empty() && p->count > 0) out.push_back(p->points[0]);
  return out;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Point p on segment a-b (collinear and between the ends).
bool on_segment(POINT a, POINT b, POINT p) {
  // Pixel coordinates are integers and their products at screen size are exact in a double, so
  // comparing with 0 needs no tolerance.
  if (cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y) != 0) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

}  // namespace

int pick_tolerance2() { return P().tol2; }
// Restores the tolerance and the search positions, but keeps the flattening context and its bitmap
// for reuse.
void reset_pick_for_tests() {
  Pick& p = P();
  p.aperture = 0.01;
  p.tol2 = 32;
  p.last_point = p.last_segment = p.last_rect = 0;
}

}  // namespace zor::model

using namespace zor::model;

double gks_set_pick_aperture(double aperture) {
  Pick& p = P();
  const double previous = p.aperture;
  p.aperture = aperture;
  const long long r = static_cast<long long>(std::trunc(gks_state().width * aperture));
  // A width of 1280 and an aperture of 0.01 give 12 pixels, so 144. The floor of 1 still lets an
  // exact hit (distance 0) through at a tiny aperture. The value is computed only here, so a later
  // change of width has no effect until the next call.
  p.tol2 = static_cast<int>(std::max(1LL, r * r));
  return previous;
}

// `best` is both input and output: negative means nothing found yet, otherwise only a nearer
// segment replaces it. This lets a caller run several polylines against one running minimum; the
// result is 1 only if this call improved it.
int gks_polyline_nearest(const POINT* pts, int n, int x, int y, int* best, double* param) {
  const int T = P().tol2;
  int taken = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const POINT a = pts[i], b = pts[i + 1];
    RECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The box is widened by the squared tolerance, which is at least 1 and so never less than the
    // real radius; the test may let too much through but loses no hit.
    if (!box_contains(box, T, x, y)) continue;
    const double dx = b.x - a.x, dy = b.y - a.y, L = dx * dx + dy * dy;
    // With integer ends this means both coincide; skipping it avoids dividing by zero.
    if (L < 1) continue;
    const double px = x - a.x, py = y - a.y;
    double u = (px * dx + py * dy) / L, d;
    if (u <= 0) {
      d = px * px + py * py;
      u = 0;
    } else if (u >= 1) {
      const double qx = x - b.x, qy = y - b.y;
      d = qx * qx + qy * qy;
      u = 1;
    } else {
      // Squared distance to the line. For a = (0,0), b = (10,0) and the point (4,3): u = 0.4, c =
      // -30, d = 900 / 100 = 9.
      const double c = cross(px, py, dx, dy);
      d = c * c / L;
    }
    // The parameter spreads the segments evenly over 0..1: u = 0.4 on segment 1 of a 5-point
    // polyline gives 1.4 / 4 = 0.35.
    if (d < T && (*best < 0 || d < *best)) {
      *best = static_cast<int>(d);
      *param = (u + i) / (n - 1);
      taken = 1;
    }
  }
  return taken;
}

int gks_pick_image(int* cursor, int* curve, int* face, int x, int y, double* param, int* dist2) {
  Pick& pk = P();
  const int T = pk.tol2;
  *dist2 = -1;
  // The first image in id order with a hit wins, even if a later one is nearer; calling again with
  // the returned cursor moves on to the next.
  for (GksImage* g = start_image(*cursor, pk.last_point); g; g = g->next) {
    if (!pickable(g)) continue;
    for (GksPrimitive* p = g->primitives; p; p = p->next) {
      if (!box_contains(p->box, T, x, y)) continue;
      if (p->kind == kPrimPolyline) {
        if (gks_polyline_nearest(p->points, p->count, x, y, dist2, param)) *curve = p->curve, *face = p->face;
      } else if (p->kind == kPrimBezier) {
        const int spans = (p->count - 1) / 3;
        for (int i = 0; i < p->count - 1; i += 3) {
          RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
          for (int k = 0; k < 4 && i + k < p->count; ++k) {
            b.left = std::min(b.left, p->points[i + k].x);
            b.top = std::min(b.top, p->points[i + k].y);
            b.right = std::max(b.right, p->points[i + k].x);
            b.bottom = std::max(b.bottom, p->points[i + k].y);
          }
          if (!box_contains(b, T, x, y) || i + 3 >= p->count) continue;
          int n = 0;
          POINT* f = gks_flatten_bezier(p->points + i, &n);
          if (!f) break;  // skipped, as a primitive that cannot be flattened
          double u = 0;
          // `u` runs over this span only and is rescaled to the whole curve: u = 0.5 in the second
          // of two spans gives 0.75.
          if (gks_polyline_nearest(f, n, x, y, dist2, &u)) {
            *param = (i / 3 + u) / spans;
            *curve = p->curve;
            *face = p->face;
          }
          std::free(f);
        }
      } else {
        for (int i = 0; i < p->count; ++i) {
          const long long dx = x - p->points[i].x, dy = y - p->points[i].y, d = dx * dx + dy * dy;
          if (d < T) {
            *dist2 = static_cast<int>(d);
            *param = 0;
            *curve = p->curve;
            *face = p->face;
            break;
          }
        }
      }
    }
    if (*dist2 >= 0) {
      *cursor = pk.last_point = g->id;
      return 1;
    }
  }
  return 0;
}

// Reports the first crossing in polyline order, not the one nearest (x1, y1). `s` is the position
// along the given segment, `param` the one along the polyline. Without a crossing `s` is left
// alone and `param` is 0.5.
int gks_polyline_crossing(const POINT* pts, int n, int x1, int y1, int x2, int y2, double* s, double* param) {
  *param = 0.5;
  if (n < 2) return 0;
  const POINT A{x1, y1}, B{x2, y2};
  const double rx = x2 - x1, ry = y2 - y1, len = std::sqrt(rx * rx + ry * ry);
  for (int i = 0; i + 1 < n; ++i) {
    const POINT P0 = pts[i], P1 = pts[i + 1];
    const double qx = P1.x - P0.x, qy = P1.y - P0.y;
    const double den = cross(rx, ry, qx, qy);
    double ss, t;
    if (den != 0) {
      const double wx = P0.x - x1, wy = P0.y - y1;
      // For (0,0)-(10,0) against (4,-2)-(4,2): den = 40, ss = 16 / 40 = 0.4, t = 20 / 40 = 0.5.
      ss = cross(wx, wy, qx, qy) / den;
      t = cross(wx, wy, rx, ry) / den;
      if (ss < 0 || ss > 1 || t < 0 || t > 1) continue;
    } else if (on_segment(P0, P1, A)) {
      ss = 0, t = 0.5;
    } else if (on_segment(P0, P1, B)) {
      ss = 1, t = 0.5;
    } else if (on_segment(A, B, P0)) {
      // Parallel and overlapping, with neither end of the given segment on this one: it then lies
      // inside the given segment, so testing P0 is enough.
      const double dx = P0.x - x1, dy = P0.y - y1;
      ss = len > 0 ? std::sqrt(dx * dx + dy * dy) / len : 0;
      t = 0.5;
    } else {
      continue;
    }
    *s = ss;
    *param = (i + t) / (n - 1);
    return 1;
  }
  return 0;
}

int gks_polyline_touches_rect(const POINT* pts, int n, int x1, int y1, int x2, int y2) {
  if (n < 2) return 0;
  // Point 0 can be left out: if it alone is inside, the first segment has to cross a side on its
  // way out, which the loop below finds.
  for (int i = 1; i < n; ++i)
    if (pts[i].x >= x1 && pts[i].x <= x2 && pts[i].y >= y1 && pts[i].y <= y2) return 1;
  for (int i = 0; i + 1 < n; ++i) {
    const long long ax = pts[i].x, ay = pts[i].y, bx = pts[i + 1].x, by = pts[i + 1].y;
    // Horizontal sides y = y1 and y = y2.
    for (long long yy : {static_cast<long long>(y1), static_cast<long long>(y2)}) {
      // A positive product puts both ends on the same side of the line. Parallel segments are
      // skipped because the division below would be by zero; one running along a side is caught by
      // the other pair of sides.
      if ((ay - yy) * (by - yy) > 0 || ay == by) continue;
      const long long xx = ax + (bx - ax) * (yy - ay) / (by - ay);
      if (xx >= x1 && xx <= x2) return 1;
    }
    // Vertical sides x = x1 and x = x2.
    for (long long xx : {static_cast<long long>(x1), static_cast<long long>(x2)}) {
      if ((ax - xx) * (bx - xx) > 0 || ax == bx) continue;
      const long long yy = ay + (by - ay) * (xx - ax) / (bx - ax);
      if (yy >= y1 && yy <= y2) return 1;
    }
  }
  return 0;
}

// The caller owns the returned array and releases it with std::free. On failure the result is null
// and the count 0.
POINT* gks_flatten_bezier(const POINT control[4], int* count) {
  Pick& pk = P();
  *count = 0;
  if (!pk.flatten_dc) {
    pk.flatten_dc = CreateCompatibleDC(nullptr);
    pk.flatten_bitmap = pk.flatten_dc ? CreateCompatibleBitmap(pk.flatten_dc, 10, 10) : nullptr;
    if (!pk.flatten_bitmap) {
      if (pk.flatten_dc) DeleteDC(pk.flatten_dc);
      // Cleared so that the next call tries to create the context again.
      pk.flatten_dc = nullptr;
      return nullptr;
    }
    SelectObject(pk.flatten_dc, pk.flatten_bitmap);
  }
  HDC dc = pk.flatten_dc;
  if (!BeginPath(dc)) return nullptr;
  PolyBezier(dc, control, 4);
  if (!EndPath(dc) || !FlattenPath(dc)) return nullptr;
  // With size 0 GetPath only returns the number of points; the second call must deliver exactly
  // that many.
  const int n = GetPath(dc, nullptr, nullptr, 0);
  if (n < 1) return nullptr;
  auto* pts = static_cast<POINT*>(std::malloc(sizeof(POINT) * static_cast<size_t>(n)));
  auto* types = static_cast<BYTE*>(std::malloc(static_cast<size_t>(n)));
  if (!pts || !types || GetPath(dc, pts, types, n) != n) {
    std::free(pts);
    std::free(types);
    return nullptr;
  }
  std::free(types);
  *count = n;
  return pts;
}

int gks_pick_image_by_segment(int* cursor, int x1, int y1, int x2, int y2, double* param) {
  Pick& pk = P();
  const double ax = x2 - x1, ay = y2 - y1, len = std::sqrt(ax * ax + ay * ay);
  for (GksImage* g = start_image(*cursor, pk.last_segment); g; g = g->next) {
    if (!pickable(g)) continue;
    for (GksPrimitive* p = g->primitives; p; p = p->next) {
      if (p->kind == kPrimMarkers) {
        for (int i = 0; i < p->count; ++i) {
          const double px = x1 - p->points[i].x, py = y1 - p->points[i].y;
          const double qx = x2 - p->points[i].x, qy = y2 - p->points[i].y;
          // The marker lies on the segment when the vectors from it to both ends are collinear and
          // do not point the same way. This is an exact test, without the pick tolerance.
          if (cross(px, py, qx, qy) != 0 || px * qx + py * qy > 0) continue;
          *param = len <= kZero ? 0 : std::sqrt(px * px + py * py) / len;
          *cursor = pk.last_segment = g->id;
          return 1;
        }
        continue;
      }
      const POINT ab[2] = {{x1, y1}, {x2, y2}};
      // Cheap rejection against the box, treating the segment as a two-point polyline, before any
      // curve is flattened.
      if (!gks_polyline_touches_rect(ab, 2, p->box.left, p->box.top, p->box.right, p->box.bottom)) continue;
      bool ok = true;
      const std::vector<POINT> pts = line_points(p, &ok);
      if (!ok) continue;
      const int n = static_cast<int>(pts.size());
      double s = 0, t = 0;
      if (gks_polyline_crossing(pts.data(), n, x1, y1, x2, y2, &s, &t)) {
        *param = s;
        *cursor = pk.last_segment = g->id;
        return 1;
      }
    }
  }
  return 0;
}

// Looks at the image's first primitive only. Gives 0 if the image is unknown, empty or cannot be
// flattened, and 0.5 if nothing crosses.
double gks_image_crossing_param(int id, int x1, int y1, int x2, int y2) {
  GksImage* g = gks_find_image(id);
  if (!g || !g->primitives) return 0;
  bool ok = true;
  const std::vector<POINT> pts = line_points(g->primitives, &ok);
  if (!ok) return 0;
  double s = 0, t = 0.5;
  gks_polyline_crossing(pts.data(), static_cast<int>(pts.size()), x1, y1, x2, y2, &s, &t);
  return t;
}

int gks_pick_image_in_rect(int* cursor, int x1, int y1, int x2, int y2) {
  Pick& pk = P();
  // The overlap and touch tests need ordered corners, while a rectangle may be given from any
  // corner.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (GksImage* g = start_image(*cursor, pk.last_rect); g; g = g->next) {
    if (!pickable(g)) continue;
    for (GksPrimitive* p = g->primitives; p; p = p->next) {
      if (!boxes_overlap(p->box, x1, y1, x2, y2)) continue;
      bool hit = false;
      if (p->kind == kPrimMarkers) {
        for (int i = 0; i < p->count && !hit; ++i)
          hit = p->points[i].x >= x1 && p->points[i].x <= x2 && p->points[i].y >= y1 && p->points[i].y <= y2;
      } else {
        bool ok = true;
        const std::vector<POINT> pts = line_points(p, &ok);
        hit = ok && gks_polyline_touches_rect(pts.data(), static_cast<int>(pts.size()), x1, y1, x2, y2);
      }
      if (hit) {
        *cursor = pk.last_rect = g->id;
        return 1;
      }
    }
  }
  return 0;
}

double gks_pick_bezier_span(const Point3d control[4], int x, int y) {
  POINT pts[30];
  for (int i = 0; i < 30; ++i) {
    // Equal steps in t make the polyline's parameter serve as the curve's: midway between samples
    // 14 and 15 is 14.5 / 29 = 0.5. The last t is set to 1 outright so the curve's end is met
    // exactly.
    const double t = i == 29 ? 1.0 : i / 29.0, s = 1 - t;
    const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    const double px = b0 * control[0].x + b1 * control[1].x + b2 * control[2].x + b3 * control[3].x;
    const double py = b0 * control[0].y + b1 * control[1].y + b2 * control[2].y + b3 * control[3].y;
    const double pz = b0 * control[0].z + b1 * control[1].z + b2 * control[2].z + b3 * control[3].z;
    double u, v;
    ModelToView2(px, py, pz, &u, &v);
    const double xs[1] = {u}, ys[1] = {v};
    gks_points_to_device(xs, ys, 1, &pts[i]);
  }
  int best = -1;
  double param = -1;
  if (!gks_polyline_nearest(pts, 30, x, y, &best, &param)) return -1;
  return param;
}
