// Return path over a rectangular frame.
#include <cmath>

#include "contour/chain_edit.h"
#include "crossings.h"
#include "cut.h"
#include "contour/frame_path.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "geom_util.h"

using namespace cgeom;


namespace {

// Builds the way back from an open contour's last point to its first along a rectangle. Both ends
// are first brought to the frame, unchanged if they already lie on the line of a side, otherwise
// through LinkContours. The frame is then restarted at the last point's entry, so that its piece
// up to the other entry is the run to walk. When the two links cross each other, the path turns at
// the crossing and leaves the frame out.
bool OnFrameLine(double x, double y, double x0, double y0, double x1, double y1) {
  const double ta = T().tolAccuracy;
  return std::fabs(x - x0) < ta || std::fabs(x - x1) < ta || std::fabs(y - y0) < ta ||
         std::fabs(y - y1) < ta;
}

// The frame entry point for one contour end; 0, 1 out of memory, 2 no link.
int FramePoint(const BCnt* contour, int endFlag, int mode, double dist, double diag,
               BCntElement* frame, double* x, double* y, bool* linked) {
  const BCntElement* last = LastElement(contour->first);
  *x = endFlag ? last->x : contour->first->x;
  *y = endFlag ? last->y : contour->first->y;
  *linked = false;
  double fx0 = frame->x, fy0 = frame->y, fx1 = frame->x, fy1 = frame->y;
  for (const BCntElement* e = frame; e; e = e->next) {
    fx0 = std::fmin(fx0, e->x);
    fy0 = std::fmin(fy0, e->y);
    fx1 = std::fmax(fx1, e->x);
    fy1 = std::fmax(fy1, e->y);
  }
  if (OnFrameLine(*x, *y, fx0, fy0, fx1, fy1)) return 0;
  int code = 0;
  double pos = 0;
  BCntElement* link = nullptr;
  // Here diag is the length of the extension and dist its angle; the frame itself gets no
  // extension.
  if (LinkContours(&code, &pos, &link, mode, diag, dist, endFlag, contour->first, 0, 0, 0, 0,
                   frame))
    return 1;
  // Only a one-point link gives an entry point. A null link, as with mode 0 and a frame nearer
  // than diag, ends in 2.
  if (!link || link->next) {
    FreeBCntElements(&link);
    return 2;
  }
  *x = link->x;
  *y = link->y;
  *linked = true;
  FreeBCntElements(&link);
  return 0;
}

}  // namespace

int FrameReturnPath(const BCnt* contour, int side, double firstLinkDistance, int linkMode,
                    double lastLinkDistance, double x0, double y0, double x1, double y1,
                    BCntElement** out) {
  *out = nullptr;
  if (!contour || !contour->first || !contour->first->next || contour->closed) return 0;
  // No two points of the rectangle lie farther apart than this, so it serves as the reach of the
  // extensions: 30 by 40 gives 50.
  const double diag = Dist(x0, y0, x1, y1);
  BCntElement* r = nullptr;
  BCntElement* cur = nullptr;
  auto fail = [&](int code) {
    FreeBCntElements(&r);
    FreeBCntElements(out);
    return code;
  };
  // The fifth corner repeats the first to close the frame; side only swaps the second and fourth,
  // which reverses the walk.
  const double cx[5] = {x0, side < 1 ? x0 : x1, x1, side < 1 ? x1 : x0, x0};
  const double cy[5] = {y0, side < 1 ? y1 : y0, y1, side < 1 ? y0 : y1, y0};
  for (int i = 0; i < 5; ++i) {
    if (AddBCntElement(&cur, 6, i ? 1 : 0, 0, cx[i], cy[i], 0, 0, 0, 0, 0, 0, 0, 0))
      return fail(1);
    if (!r) r = cur;
  }
  if (NormalizeElements(r)) return fail(2);
  double ax, ay, bx, by;
  bool la, lb;
  if (int c = FramePoint(contour, 1, linkMode, lastLinkDistance, diag, r, &ax, &ay, &la))
    return fail(c);
  if (int c = FramePoint(contour, 0, linkMode, firstLinkDistance, diag, r, &bx, &by, &lb))
    return fail(c);
  double d, nx, ny, pos;
  BCntElement* el;
  NearestPointOnContour(ax, ay, r, &d, &nx, &ny, &pos, &el);
  // Position 0 is now the last point's entry, so sB has to be measured after this step.
  if (RestartAtLength(pos, &r)) return fail(1);
  double sB;
  NearestPointOnContour(bx, by, r, &d, &nx, &ny, &sB, &el);
  const BCntElement* last = LastElement(contour->first);
  const double lx = last->x, ly = last->y, fx = contour->first->x, fy = contour->first->y;
  cur = nullptr;
  if (AddBCntElement(&cur, 0, 0, 0, lx, ly, 0, 0, 0, 0, 0, 0, 0, 0)) return fail(1);
  *out = cur;
  double qx1, qy1, qx2, qy2;
  if (la && lb && CrossLines(fx, fy, bx, by, lx, ly, ax, ay, &qx1, &qy1, &qx2, &qy2) == 1) {
    if (AddBCntElement(&cur, 3, 1, 0, qx1, qy1, 0, 0, 0, 0, 0, 0, 0, 0) ||
        AddBCntElement(&cur, 1, 1, 0, fx, fy, 0, 0, 0, 0, 0, 0, 0, 0))
      return fail(1);
  } else {
    BCntElement* run = nullptr;
    // For a frame from (0,0) to (30,40), last point (30,10) and first point (0,20), side 0 gives
    // sB = 60 through (30,0) and (0,0); side 1 gives 80 through the other two corners.
    if (CutElementsPiece(r, 0, sB, &run)) return fail(1);
    if (run && run->next) {
      run->id = 5;
      LastElement(run)->id = 4;
      // The run's start becomes a line from the contour's last point.
      run->kind = 1;
      cur->next = run;
      run->prev = cur;
      cur = LastElement(run);
    } else {
      FreeBCntElements(&run);
      if (AddBCntElement(&cur, 3, 1, 0, ax, ay, 0, 0, 0, 0, 0, 0, 0, 0)) return fail(1);
    }
    if (AddBCntElement(&cur, 1, 1, 0, fx, fy, 0, 0, 0, 0, 0, 0, 0, 0)) return fail(1);
  }
  FreeBCntElements(&r);
  NormalizeElements(*out);
  return 0;
}
