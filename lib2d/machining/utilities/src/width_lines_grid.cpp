// Two utilities that no menu command reaches: the width lines along centre
// lines inside closed contours, and the marking of grid cells crossed by
// hatch segments.
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"

namespace zor2d {

// Creates width lines across centre lines and marks the grid cells touched by hatch segments.
// CentreLineWidths pairs each closed contour with the first open one found inside it, has the
// widths measured, and passes the open chain to CreateWidthLines, which creates a line at the end
// of each straight element and draws the arcs on the screen only. Separately, MarkGridCells gets a
// count per cell from GridCellCounts and draws a mark in each cell whose count isn't zero.
void CreateWidthLines(int colour, const BCntElement* chain) {
  if (!chain) return;
  const double tol = get_Zor_epsilon_2d();
  for (const BCntElement* e = chain->next; e; e = e->next) {
    const BCntElement* s = e->prev;
    const double dx = e->x - s->x, dy = e->y - s->y, len = std::hypot(dx, dy);
    if (e->kind != 2 && e->paramIn > tol && len > 0) {
      // The line goes to the left of the direction of travel: from (0, 0) to (10, 0) with width 3
      // it runs from (10, 0) to (10, 3). The len > 0 test above protects the division.
      const double w = e->paramIn;
      create_line(e->x, e->y, e->x - w * dy / len, e->y + w * dx / len);
    }
    if (e->kind == 2 || e->arcDir != 0) {
      double mx, my, cx = 0, cy = 0, r = 0;
      int dir = 0, collinear = 0;
      ArcMidpoint(s->x, s->y, e, &mx, &my);
      // Finds the circle through start, middle and end; collinear points have none, so nothing is
      // drawn for them.
      dug(s->x, s->y, mx, my, e->x, e->y, &cx, &cy, &r, &dir, &collinear);
      if (!collinear) DrawArc2D(colour, s->x, s->y, mx, my, e->x, e->y, cx, cy, r);
    }
  }
}

namespace {

// The contours built from two selections, closed ones and open ones apart;
// false when a selection was cancelled or empty.
bool pick_centre_lines(BCnt** closed, BCnt** open) {
  BCnt* built[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    ObjectList2D* picked = nullptr;
    const int n = SelectObjects2D(0, kKindContour, &picked);
    if (n > 0) built[k] = BuildPickedBCnts(picked, k == 0 ? 1 : 0);
    FreeSelection2D(&picked);
    if (n <= 0) {
      // Cancelling the second selection must release what the first one built. The output lists
      // are left untouched, so the caller starts them as null.
      FreeBCntList(&built[0]);
      return false;
    }
  }
  BCnt** ct = closed;
  BCnt** ot = open;
  // Sorted by the closed flag, not by the selection a chain came from. Appending at the tail keeps
  // the picked order.
  for (int k = 0; k < 2; ++k)
    while (BCnt* c = built[k]) {
      built[k] = c->next;
      c->next = nullptr;
      // A reference to the chosen tail pointer, so that advancing it below moves ct or ot itself.
      BCnt**& tail = c->closed ? ct : ot;
      *tail = c;
      tail = &c->next;
    }
  return true;
}

}  // namespace

int CentreLineWidths() {
  for (;;) {
    BCnt* closed = nullptr;
    BCnt* open = nullptr;
    if (!pick_centre_lines(&closed, &open)) return 0;
    const double tol = get_Zor_epsilon_2d();
    {
      EngineToleranceScope tolerances(0.0001 * tol, 0.01 * tol);
      for (BCnt* c = closed; c; c = c->next) {
        BCnt* o = open;
        while (o && !BCntInsideBCnt(o, c)) o = o->next;
        // A closed contour with no open one inside is passed over; one open chain may serve
        // several closed ones.
        if (!o) continue;
        UpdateBCnt(o);
        UpdateBCnt(c);
        // Has to precede CreateWidthLines, which takes the widths from paramIn of the elements.
        MeasureWidthsAlongBCnt(o, 100 * tol, c);
        ToleranceScope2D fine(tol / 100);
        CreateWidthLines(14, o->first);
      }
    }
    FreeBCntList(&closed);
    FreeBCntList(&open);
  }
}

std::vector<unsigned char> GridCellCounts(double x0, double y0, double s, const BCntElement* rows,
                                          const BCntElement* columns, int nx, int ny) {
  std::vector<unsigned char> counts(static_cast<size_t>(nx) * ny, 0);
  auto count = [&](long col, long row) {
    // Segments on the outer border have a neighbour outside the grid, which is dropped here.
    if (col >= 0 && row >= 0 && col < nx && row < ny) ++counts[static_cast<size_t>(row) * nx + col];
  };
  // Positions before the origin count as cell 0: with origin 0 and step 10, 25 gives 2 and -3
  // gives 0. The step must not be zero.
  auto cell = [&](double v, double origin) { return static_cast<long>(std::fmax(0.0, std::floor((v - origin) / s))); };
  for (const BCntElement* e = columns; e; e = e->next) {
    const long c = cell(std::fmin(e->x, e->cx), x0);
    for (long r = cell(std::fmin(e->y, e->cy), y0); r <= cell(std::fmax(e->y, e->cy), y0); ++r) {
      // A column segment lies on the boundary between two cells and counts for both: at x = 20
      // with step 10, columns 1 and 2. Boundary 0 has no cell before it.
      if (c > 0) count(c - 1, r);
      count(c, r);
    }
  }
  for (const BCntElement* e = rows; e; e = e->next) {
    const long r = cell(std::fmin(e->y, e->cy), y0);
    for (long c = cell(std::fmin(e->x, e->cx), x0); c < cell(std::fmax(e->x, e->cx), x0); ++c) {
      if (r > 0) count(c, r - 1);
      count(c, r);
    }
  }
  return counts;
}

int MarkGridCells(double x0, double, double y0, double, double s, const BCntElement* rows,
                  const BCntElement* columns, int nx, int ny) {
  // Written as !(s > 0) so that a NaN step is refused as well as zero and negative ones.
  if (nx <= 2 || ny <= 2 || !(s > 0)) return 0;
  const std::vector<unsigned char> counts = GridCellCounts(x0, y0, s, rows, columns, nx, ny);
  for (long row = 0; row < ny; ++row)
    for (long col = 0; col < nx; ++col) {
      const int n = counts[static_cast<size_t>(row) * nx + col];
      if (!n) continue;
      const double cx = x0 + s * (col + 0.5), cy = y0 + s * (row + 0.5);
      DrawPunchShape2D(11, 6, cx, cy, 1, 1, nullptr);
      // A count of exactly 4, as when each side is covered once, gets a second mark in colour 14
      // over the first.
      if (n == 4) DrawPunchShape2D(14, 6, cx, cy, 1, 1, nullptr);
    }
  return 0;
}

}  // namespace zor2d
