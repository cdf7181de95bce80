/*
 * Computes the silhouette of a conical or cylindrical milling cutter from its sizes and paints it
 * to scale in a dialog control. The outline is made in tool units, with x measured from the axis
 * and y up from the tip, and the drawing function maps it to pixels. An empty outline means the
 * sizes make no cutter, and the control then shows a diagonal cross.
 */
#include "lib2d/machining/cutter_profile.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi.h"
#include "platform/window.h"
#include "lib2d/machining/cone_geometry.h"

namespace zor2d {
namespace {

constexpr int kArcChords = 8;
constexpr int kMargin = 3;

void draw_cross(HDC dc, const RECT& rc) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, rc.left, rc.top, nullptr);
  LineTo(dc, rc.right, rc.bottom);
  MoveToEx(dc, rc.left, rc.bottom, nullptr);
  LineTo(dc, rc.right, rc.top);
  SelectObject(dc, old);
}

void polyline(HDC dc, const std::vector<POINT>& pts, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, pts.data(), static_cast<int>(pts.size()));
  // The pen must leave the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

std::vector<std::pair<double, double>> CutterProfileOutline(const CutterSizes& s) {
  const double a = s.konus * kDegree;
  const double R = s.radius;
  const double half = s.diametr / 2.0;
  const double c1 = s.length - (1.0 - std::sin(a)) * R;  // height of the flank
  const double d1 = c1 * std::tan(a);                     // its width
  const double e1 = R * std::cos(a);
  // The corner arc and the flank together must fit in the half diameter, with 0.001 of slack for
  // rounding.
  if (half + 0.001 < e1 + d1 || half < R || s.length < 0.001) return {};
  std::vector<std::pair<double, double>> right;
  right.push_back({half, s.length});
  const double cx = half - d1 - e1;
  for (int i = 0; i <= kArcChords; ++i) {
    // Runs from the tangent point with the flank (-a) to the lowest point (-90 degrees). With
    // konus 0, diametr 10 and radius 2, the arc goes from (5, 2) to (3, 0).
    const double t = -a + (-M_PI / 2.0 + a) * i / kArcChords;
    right.push_back({cx + R * std::cos(t), R + R * std::sin(t)});
  }
  std::vector<std::pair<double, double>> outline = right;
  // Mirrored in reverse order, so the path continues across the tip and up the left side.
  for (auto it = right.rbegin(); it != right.rend(); ++it) outline.push_back({-it->first, it->second});
  return outline;
}

void DrawCutterProfile(HWND control, const CutterSizes& s) {
  if (!control) return;
  RECT rc{};
  GetClientRect(control, &rc);
  HDC dc = GetDC(control);
  if (!dc) return;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &rc, white);
  DeleteObject(white);
  const auto outline = CutterProfileOutline(s);
  if (outline.empty()) {
    draw_cross(dc, rc);
    ReleaseDC(control, dc);
    return;
  }
  double width = 0.0;
  for (const auto& p : outline) width = std::max(width, 2.0 * std::fabs(p.first));
  const double height = std::max(s.length, s.length_max);
  const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  // The tighter direction sets the scale: a 100 x 200 control with width 10 and height 30 gives 2
  // < 3, so (200 - 6) / 30.
  const double scale = (width > 0 && ch / cw >= height / width) ? (cw - 2 * kMargin) / width : (ch - 2 * kMargin) / height;
  auto at = [&](double x, double y) {
    return POINT{static_cast<LONG>(std::lround(rc.left + cw / 2 + x * scale)),
                 static_cast<LONG>(std::lround(rc.bottom - kMargin - y * scale))};
  };
  if (s.length_max > s.length) {
    const double h = s.diametr / 2.0;
    polyline(dc, {at(-h, s.length), at(-h, s.length_max), at(h, s.length_max), at(h, s.length)}, RGB(128, 128, 128));
  }
  std::vector<POINT> pts;
  for (const auto& p : outline) pts.push_back(at(p.first, p.second));
  // The outline ends at the top left; repeating the first point draws the top edge.
  pts.push_back(pts.front());
  polyline(dc, pts, RGB(64, 64, 64));
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, static_cast<int>(rc.left + cw / 2), rc.top, nullptr);
  LineTo(dc, static_cast<int>(rc.left + cw / 2), rc.bottom);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
}

}  // namespace zor2d
