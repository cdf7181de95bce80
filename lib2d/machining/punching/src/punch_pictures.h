#pragma once
// What the punch command and its tool page draw of a punch: the outline of
// a shaped punch as the imprint drawing takes it, the preview of the tool
// page and the small pictures of the three punch kinds.
#include <vector>

#include "contour/records.h"
#include "lib2d/detail_file.h"
#include "lib2d/draw2d.h"
#include "platform/gdi.h"

namespace zor2d {

// A machining contour as imprint nodes about the reference point (refX,
// refY); empty for none. The shape points into the nodes, so it is neither
// copied nor moved.
struct PunchOutline {
  std::vector<PunchElement2D> nodes;
  PunchShape2D shape;
  PunchOutline(const BCnt* contour, double refX, double refY);
  PunchOutline(const PunchOutline&) = delete;
  PunchOutline& operator=(const PunchOutline&) = delete;
};

// The punch of the tool page: kind k (0 rectangular, 1 round, 2 shaped).
struct PunchPreview {
  int k = 0;
  double w = 0, h = 0, corner = 0, angle = 0, radius = 0;
  const BCnt* shape = nullptr;  // reference point in value1, value2
};
// The preview area painted white and, clipped to it, the punch scaled to
// fit: the rectangle with its corner rounding turned by its angle, the
// round punch from its radius, the shape contour when there is one.
void DrawPunchPreview(HDC dc, const RECT& area, const PunchPreview& p);
// The preview into a control of a dialog (nothing without one).
void DrawPunchPreviewControl(HWND control, const PunchPreview& p);
// The punch the tool page's preview drew last.
PunchPreview LastPunchPreview();
// A width x height picture of a punch kind, black on white: a rectangle,
// a circle, a figure. The caller deletes it; null for a size below 1.
HBITMAP PunchKindPicture(int k, int width, int height);

}  // namespace zor2d
