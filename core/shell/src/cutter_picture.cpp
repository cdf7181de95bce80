// The side view of the previous cutter of rest machining.
#include "cutter_picture.h"

#include <algorithm>
#include <cmath>

namespace zor::shell {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kSmall = 1.1920928955078125e-7;
constexpr int kMargin = 6;
constexpr int kArcChords = 8;

struct Profile {
  double h, t, c;  // straight flank height, flank offset, corner offset
};

// The corner arc meets the flank at height (1 - sin a) R, so h is what is left of L above that
// point, and t is how far the flank moves sideways over h. For R 2, L 30, a 0 this gives h 28, t
// 0, c 2.
Profile profile(double R, double L, double a) {
  const double s = std::sin(a * kDegree);
  const double h = L - (1.0 - s) * R;
  return {h, std::tan(a * kDegree) * h, std::cos(a * kDegree) * R};
}

}  // namespace

double CutterPictureWidth(double D, double R, double L, double a) {
  const Profile p = profile(R, L, a);
  return p.t < 0.0 ? 2.0 * (D / 2.0 - p.t - p.c + R) : D;
}

CutterOutline CutterPicture(double D, double R, double L, double a, const RECT& area) {
  const Profile p = profile(R, L, a);
  const double xc = D / 2.0 - p.t - p.c;  // the corner arc's centre
  // The right half from the tip up the flank to the top, in model units.
  std::vector<std::pair<double, double>> half{{0.0, 0.0}};
  for (int i = 0; i <= kArcChords; ++i) {
    // The angle runs from -90 degrees, the arc's lowest point, to -a, where the arc meets the
    // flank. With D 20, R 2, a 0 the arc goes from (8, 0) to (10, 2).
    const double th = -M_PI / 2.0 + (M_PI / 2.0 - a * kDegree) * i / kArcChords;
    half.push_back({xc + R * std::cos(th), R + R * std::sin(th)});
  }
  half.push_back({D / 2.0, L});
  // The lower bound kSmall keeps the divisions for the scale finite when a size is zero.
  const double width = std::max(CutterPictureWidth(D, R, L, a), kSmall), height = std::max(L, kSmall);
  const double w = area.right - area.left, hgt = area.bottom - area.top;
  // An area narrower than two margins would give a negative scale and a mirrored outline; held at
  // 0, the outline shrinks to one point.
  const double scale = std::max(std::min((w - 2 * kMargin) / width, (hgt - 2 * kMargin) / height), 0.0);
  const double cx = (area.left + area.right) / 2.0, base = (area.top + area.bottom) / 2.0 + height * scale / 2.0;
  CutterOutline out;
  auto add = [&](double x, double y) {
    out.points.push_back({static_cast<LONG>(std::lround(cx + x * scale)), static_cast<LONG>(std::lround(base - y * scale))});
  };
  for (const auto& [x, y] : half) add(x, y);
  // The mirrored half is walked from the top back to the tip, so that the points run round the
  // outline without crossing it.
  for (auto it = half.rbegin(); it != half.rend(); ++it) add(-it->first, it->second);
  // The arc's centre may not lie beyond the axis, nor R exceed D/2; kSmall still admits a ball end
  // with R equal to D/2 after rounding.
  out.filled = p.c + p.t - kSmall <= D / 2.0 && R - kSmall <= D / 2.0;
  return out;
}

void DrawCutterPicture(HDC dc, const RECT& area, double D, double R, double L, double a) {
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &area, white);
  DeleteObject(white);
  const CutterOutline o = CutterPicture(D, R, L, a, area);
  if (!o.filled) return;
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, grey);
  Polygon(dc, o.points.data(), static_cast<int>(o.points.size()));
  // A brush must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(grey);
}

}  // namespace zor::shell
