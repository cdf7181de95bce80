// The stock blank around picked objects and the hatching of a region.
#include <cmath>

#include "base/input_wait.h"
#include "base/messages.h"
#include "base/command_queries.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Draws a stock rectangle around picked objects and fills a picked region with hatch lines, each
// as a command that repeats until its selection is cancelled. Both turn the selection into
// temporary BCnt chains, compute on those, and store the result as entities inside one undo step.
// Their dialog values are read from and written to the shared utility_settings(). The blank asks
// for its values once before the loop, while the hatching asks again after every picked point.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kPi = 3.141592653589793;

// A closed contour entity through the corners, in its own undo step.
void store_polygon(const double (&x)[4], const double (&y)[4]) {
  ToleranceScope2D fine(kEps);
  Undo_beginStep();
  Contour2D* c = new_contour();
  // The modulo joins corner 3 back to corner 0, which closes the outline. Without a contour no
  // side is made, and the undo step is still closed.
  for (int k = 0; c && k < 4; ++k)
    if (Element2D* e = create_line(x[k], y[k], x[(k + 1) % 4], y[(k + 1) % 4])) add_contour_element(c, e);
  if (c) {
    Undo_createC(c);
    DrawContour2D(c);
  }
  Undo_closeStep();
}

// When no chain has elements the inverted start values remain, xmin 1e10 above xmax -1e10. Callers
// recognise "nothing to enclose" by x0 > x1.
void list_extents(BCnt* list, double* xmin, double* ymin, double* xmax, double* ymax) {
  *xmin = *ymin = 1e10;
  *xmax = *ymax = -1e10;
  for (BCnt* c = list; c; c = c->next) {
    // Must come before the extents are read: the smallest-turn search calls this again after
    // moving the elements.
    UpdateBCnt(c);
    if (!c->first) continue;
    *xmin = std::fmin(*xmin, c->xmin);
    *ymin = std::fmin(*ymin, c->ymin);
    *xmax = std::fmax(*xmax, c->xmax);
    *ymax = std::fmax(*ymax, c->ymax);
  }
}

bool corners_around_extents(BCnt* list, double dx, double dy, double (&x)[4], double (&y)[4]) {
  double x0, y0, x1, y1;
  list_extents(list, &x0, &y0, &x1, &y1);
  if (x0 > x1) return false;
  // Corners run counter-clockwise from the lower left. Extents 0..10 by 0..4 with dx 2 and dy 1
  // give (-2,-1), (12,-1), (12,5), (-2,5).
  const double cx[4] = {x0 - dx, x1 + dx, x1 + dx, x0 - dx};
  const double cy[4] = {y0 - dy, y0 - dy, y1 + dy, y1 + dy};
  for (int k = 0; k < 4; ++k) x[k] = cx[k], y[k] = cy[k];
  return true;
}

// The turn (whole degrees from 0 within a full turn) whose box is smallest
// (the first one wins a tie); the box grown by the margins, turned back.
bool corners_of_smallest_turn(BCnt* list, double dx, double dy, double (&x)[4], double (&y)[4]) {
  // best is an angle in radians; -1 means no box yet, since 0 is a valid turn.
  double best = -1, bestArea = 0;
  double box[4] = {0, 0, 0, 0};
  for (int deg = 0; deg * kPi / 180 <= 2 * kPi; ++deg) {
    // Tested before the elements are turned, so leaving here finds the chains in their own
    // position.
    if (zor_esc_hit()) return false;
    const double a = deg * kPi / 180, s = std::sin(a), c = std::cos(a);
    for (BCnt* h = list; h; h = h->next) ElementsToFrame(h->first, 0, 0, s, c);
    double x0, y0, x1, y1;
    list_extents(list, &x0, &y0, &x1, &y1);
    // Turned back at once, so that each degree starts from the original position and the turns
    // don't add up.
    for (BCnt* h = list; h; h = h->next) ElementsFromFrame(h->first, 0, 0, s, c);
    // The margins take no part in the comparison. Empty chains would give a positive area as well,
    // (-2e10) squared, so the x0 <= x1 test has to reject them.
    const double area = (x1 - x0) * (y1 - y0);
    if (x0 <= x1 && (best < 0 || area < bestArea)) {
      best = a;
      bestArea = area;
      box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
    }
  }
  if (best < 0) return false;
  const double fx[4] = {box[0] - dx, box[2] + dx, box[2] + dx, box[0] - dx};
  const double fy[4] = {box[1] - dy, box[1] - dy, box[3] + dy, box[3] + dy};
  const double c = std::cos(best), s = std::sin(best);
  // Rotates the corners from the turned frame back to the drawing: with a turn of 90 degrees (4,
  // 1) becomes (-1, 4).
  for (int k = 0; k < 4; ++k) {
    x[k] = c * fx[k] - s * fy[k];
    y[k] = s * fx[k] + c * fy[k];
  }
  return true;
}

}  // namespace

// Fills x and y only when it returns true; any method other than 0 searches the turns.
bool StockBlankCorners(BCnt* list, double dx, double dy, int method, double (&x)[4], double (&y)[4]) {
  return method == 0 ? corners_around_extents(list, dx, dy, x, y)
                     : corners_of_smallest_turn(list, dx, dy, x, y);
}

void StockBlank2D() {
  UtilitySettings& u = utility_settings();
  if (!BlankDialog(&u.blankDx, &u.blankDy, &u.blankMethod)) return;
  for (;;) {
    ObjectList2D* picked = nullptr;
    if (SelectObjects2D(0, 95, &picked) <= 0) {
      FreeSelection2D(&picked);
      return;
    }
    BCnt* list = BuildPickedBCnts(picked, 0);
    double x[4], y[4];
    if (StockBlankCorners(list, u.blankDx, u.blankDy, u.blankMethod, x, y)) store_polygon(x, y);
    FreeBCntList(&list);
    FreeSelection2D(&picked);
    RedrawDetail();
  }
}

namespace {

// Each element is a segment of its own, from (x, y) to (cx, cy), and isn't joined to the next one.
void draw_segments(const BCntElement* segs, int colour) {
  for (const BCntElement* s = segs; s; s = s->next) DrawLine2D(colour, s->x, s->y, s->cx, s->cy);
}

void store_segments(const BCntElement* segs) {
  ToleranceScope2D fine(kEps);
  Undo_beginStep();
  for (const BCntElement* s = segs; s; s = s->next)
    if (Element2D* e = create_line(s->x, s->y, s->cx, s->cy)) Undo_createE(e);
  Undo_closeStep();
}

}  // namespace

void HatchContours() {
  UtilitySettings& u = utility_settings();
  EngineToleranceScope tolerances(1e-5, 6e-5);
  for (;;) {
    ObjectList2D* picked = nullptr;
    if (SelectObjects2D(0, kKindContour, &picked) <= 0) {
      FreeSelection2D(&picked);
      return;
    }
    BCnt* list = BuildPickedBCnts(picked, 1);
    for (BCnt* c = list; c; c = c->next) UpdateBCnt(c);
    FreeSelection2D(&picked);
    double x = 0, y = 0;
    // Cancelling either question ends the whole command, and a cancelled point skips the dialog.
    if (pick_point(41, &x, &y) <= 0 || !HatchDialog(&u.hatchAngle, &u.hatchSpacing)) {
      FreeBCntList(&list);
      return;
    }
    BCntElement* segs = nullptr;
    const int r = HatchBCnts(&list, x, y, u.hatchAngle, u.hatchSpacing, &segs, get_Zor_epsilon_2d());
    // A message doesn't end the round: segments delivered along with a failure are still previewed
    // and offered below.
    if (r == kHatchNoMemory) error_message2d(201);
    else if (r == kHatchEsc) error_message2d(702);
    else if (!segs) error_message2d(815);
    if (segs) {
      draw_segments(segs, 15);
      std::vector<double> shown;
      for (const BCntElement* s = segs; s; s = s->next) shown.insert(shown.end(), {s->x, s->y, s->cx, s->cy});
      // The vector is handed over by address, so it is withdrawn again right after the question,
      // before it goes out of scope.
      SetShownBCnts2D(nullptr, &shown);
      const int answer = get_alternative_u2d(82, 0, 1, 1);
      SetShownBCnts2D(nullptr, nullptr);
      // Only answer 1 creates entities; otherwise the same lines are drawn again in colour 0 over
      // the preview.
      if (answer == 1) store_segments(segs);
      else draw_segments(segs, 0);
      FreeBCntElements(&segs);
    }
    RedrawDetail();
  }
}

}  // namespace zor2d
