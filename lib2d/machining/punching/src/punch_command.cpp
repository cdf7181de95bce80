// The punching command: its dialog and one run of a generator in turn until
// the dialog is cancelled; and the two point-pattern generators, single
// hits at picked points and grids.
#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "lib2d/base_point_bar2d.h"
#include "lib2d/detail_file.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/temp_previews2d.h"
#include "lib2d/view2d.h"
#include "punch_pictures.h"
#include "punch_run.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Runs the punching dialog and one generator in turn, with the settings shared by both across
// rounds. Each round builds the current punch, and the mode then selects the generator, some of
// which take their punch from the dialog again. The two generators here gather hits as temporary
// points, which also place the imprints on screen, and write them to the work toolpath at the end.
// The reference-point bar must be open while points are picked, since each pick is shifted by it.
constexpr int kPromptHit = 50;
constexpr int kTakeBack = -5;
constexpr int kMsgNoShape = 806;
constexpr int kHitColour = 15;

// The punch's imprints at the temporary points.
struct Imprint {
  PunchOutline outline;
  int kind = kPunchRect;
  double w = 0, h = 0;
  explicit Imprint(const PunchDescription& p)
      : outline(p.kind == kPunchShaped ? p.shape : nullptr, p.refX, p.refY), kind(p.kind), w(p.width), h(p.height) {}
  // Points into this object, so an Imprint must outlive any cursor made from it.
  const PunchShape2D* shape() const { return kind == kPunchShaped ? &outline.shape : nullptr; }
  void draw(int colour) const { DrawPunchHits2D(colour, kind, w, h, shape()); }
};

// The reference-point selector set up for the punch.
void open_reference(const PunchDescription& p, int kind) {
  OpenBasePointBar2D(&kind);
  SetBaseRect2D(p.width, p.height, p.offX, p.offY);
  SetBaseRectAngle2D(p.angle * 0.017453292519943295);
}

// The cursor that drags the punch's imprint.
PunchCursor2D cursor_of(const Imprint& imprint) { return {imprint.kind, imprint.w, imprint.h, imprint.shape()}; }

// The point moved from the chosen reference point to the punch's, the
// reference kind remembered.
void take_reference(double* x, double* y, int* remembered) {
  GetBasePointKind2D(remembered);
  double dx = 0, dy = 0;
  BasePointOfRect2D(&dx, &dy);
  *x += dx, *y += dy;
}

// A hit picked with the punch's imprint at the cursor. The input status.
int pick_hit(const Imprint& imprint, double* x, double* y, int* remembered) {
  const int status = PickPointWithPunchCursor(kPromptHit, cursor_of(imprint), x, y);
  // Only status 1 carries a point, so other answers leave the coordinates and the remembered
  // reference alone.
  if (status == 1) take_reference(x, y, remembered);
  return status;
}

// A grid point picked with the row (count < 0 sloping) or the grid of
// imprints at the cursor.
int pick_row(const Imprint& imprint, double x0, double y0, int count, int rows, double endX, double* x, double* y,
             int* remembered) {
  const int status = PickPointWithHitRowCursor(kPromptHit, x0, y0, count, rows, endX, cursor_of(imprint), x, y);
  if (status == 1) take_reference(x, y, remembered);
  return status;
}

// The shaped form of a rectangular punch, freed with the run.
struct ShapeScope {
  BCnt* outline = nullptr;
  // Runs on every return of the generator. The outline is null when the punch stayed a rectangle.
  ~ShapeScope() { FreeBCntList(&outline); }
};

}  // namespace

int PunchSingleHits(const PunchDescription& given) {
  PunchDescription p = given;
  ShapeScope scope;
  // May turn p into a shaped punch, so it comes before the imprint, the reference bar and the
  // header, which all read p. The scope is declared before the imprint and therefore outlives it.
  scope.outline = RectPunchAsShape(&p);
  const Imprint imprint(p);
  open_reference(p, punch_settings().singleHitReference);
  for (;;) {
    double x = 0, y = 0;
    const int status = pick_hit(imprint, &x, &y, &punch_settings().singleHitReference);
    if (status == 1) {
      AddTempPoint2D(x, y);
      imprint.draw(kHitColour);
      EnableUndo(1);
    } else if (status == kTakeBack) {
      imprint.draw(0);
      RemoveLastTempPoint2D();
      if (TempPointCount2D() > 0) imprint.draw(kHitColour);
      else EnableUndo(0);
    } else if (status == 0) {
      break;
    } else if (status < 0) {
      CloseBasePointBar2D();
      EnableUndo(0);
      EndCommand2D();
      return 0;
    }
  }
  CloseBasePointBar2D();
  EnableUndo(0);
  const int n = TempPointCount2D();
  // Finishing without a hit writes no file. The result 0 still brings the dialog back, since only
  // a negative one ends the command.
  if (n == 0) {
    EndPunchRun();
    return 0;
  }
  std::vector<double> xs, ys;
  for (TempPoint2D* t = FirstTempPoint2D(); t; t = NextTempPoint2D(t)) xs.push_back(t->x), ys.push_back(t->y);
  if (OpenPunchToolpath()) {
    WritePunchHeader(p, kToolpathKindPunching, p.corner, 0);
    WriteSingleHits(xs.data(), ys.data(), n);
  }
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

int PunchGrid(const PunchDescription& given) {
  PunchDescription p = given;
  ShapeScope scope;
  scope.outline = RectPunchAsShape(&p);
  const Imprint imprint(p);
  PunchSettings& s = punch_settings();
  const int u = s.gridColumns, v = s.gridRows;
  open_reference(p, s.gridReference);
  // Any pick below 1 abandons the grid, take-back included; the bar is closed before the run ends.
  auto fail = [] {
    CloseBasePointBar2D();
    EndPunchRun();
    return 0;
  };
  double x0 = 0, y0 = 0;
  if (pick_hit(imprint, &x0, &y0, &s.gridReference) < 1) return fail();
  AddTempPoint2D(x0, y0);
  imprint.draw(kHitColour);
  double stepX = s.gridStepX, stepY = s.gridStepY, k = 0;
  if (s.gridByPicking) {
    double x1 = 0, y1 = 0;
    // A one-row grid passes a negative count, which lets the row slope. With two or more rows the
    // row is held level at y0.
    if (pick_row(imprint, x0, y0, v < 2 ? -u : u, 1, 0, &x1, &y1, &s.gridReference) < 1) return fail();
    // For 5 columns from (0, 0) and a pick at (40, 8), k is 2 and stepX is 10, giving hits at (0,
    // 0), (10, 2) and so on to (40, 8).
    if (v < 2) k = (y1 - y0) / (u - 1);
    else y1 = y0;
    AddTempPoint2D(x1, y1);
    double y2 = y0;
    if (v >= 2) {
      double x2 = 0;
      // Only the height of this pick is used; x2 is dropped. With 3 rows and y2 30 above y0, stepY
      // is 15.
      if (pick_row(imprint, x0, y0, u, v, x1, &x2, &y2, &s.gridReference) < 1) return fail();
    }
    stepX = (x1 - x0) / (u - 1);
    stepY = v > 1 ? (y2 - y0) / (v - 1) : 0;
  }
  CloseBasePointBar2D();
  // Erased before the list is emptied, since the imprints are located by its points. The picked
  // corners give way to the whole grid, which includes them.
  imprint.draw(0);
  FreeTempPointsQuiet2D();
  for (int j = 0; j < v; ++j)
    for (int i = 0; i < u; ++i) AddTempPoint2D(x0 + i * stepX, y0 + j * stepY + i * k);
  imprint.draw(kHitColour);
  // The points serve the picture and this test; the file is written from the same start, steps and
  // counts. With no columns or rows there are no points and nothing is opened.
  if (TempPointCount2D() > 0 && OpenPunchToolpath()) {
    WritePunchHeader(p, kToolpathKindPunching, p.corner, 0);
    WriteGridHits(x0, y0, stepX, stepY, u, v, k);
  }
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

namespace {

// The current punch of the settings; false (error 806 shown) for a shaped
// punch without a shape.
bool current_punch(const PunchSettings& s, PunchDescription* p) {
  if (s.punchType == 0) {
    *p = {kPunchRect, s.rectNumber, s.rectWidth, s.rectHeight, s.rectCornerRadius, s.rectAngle};
    return true;
  }
  if (s.punchType == 1) {
    *p = {kPunchRound, s.roundNumber, s.roundDiameter, s.roundDiameter, 0, s.rectAngle};
    return true;
  }
  const BCnt* shape = GetShapedPunchContour();
  if (!shape || !shape->first) {
    error_message2d(kMsgNoShape);
    return false;
  }
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  BCnt* c = const_cast<BCnt*>(shape);
  BCnt* keep = c->next;
  // The list is cut after its first contour so that the extents cover the punch shape alone, and
  // rejoined at once because the list belongs to the dialog.
  c->next = nullptr;
  BCntListExtents(c, &xmin, &xmax, &ymin, &ymax);
  c->next = keep;
  *p = {kPunchShaped, s.shapedNumber, xmax - xmin, ymax - ymin, 0, s.rectAngle};
  p->shape = shape;
  p->refX = shape->value1, p->refY = shape->value2;
  // Extents from -10 to 30 in x have their centre at 10, so a reference point at x 0 gives offX
  // -10.
  p->offX = p->refX - (xmin + xmax) / 2, p->offY = p->refY - (ymin + ymax) / 2;
  return true;
}

// The rectangular punch of the dialog made the current one.
PunchDescription dialog_rect(PunchSettings& s) {
  GetRectPunchDefinition(&s.rectNumber, &s.rectWidth, &s.rectHeight, &s.rectCornerRadius);
  s.punchType = 0;
  return {kPunchRect, s.rectNumber, s.rectWidth, s.rectHeight, s.rectCornerRadius, s.rectAngle};
}

// Modes 0, 1, 4 and 5 fetch their own punches from the dialog; only 2, 3 and 6 use `current`.
int run_mode(PunchSettings& s, const PunchDescription& current) {
  switch (s.mode) {
    case 0: {
      const PunchDescription p = dialog_rect(s);
      // An overlap the person entered is never replaced. For a 15 by 10 punch a step of 10 gives 5
      // / 15, about 0.33, which is taken; a step of 30 gives 1 and is refused.
      if (!s.overlapEntered && p.width > 0 && p.height > 0) {
        // A step of a punch length or more would make the hits overlap
        // wholly (or not advance at all): the step is refused, the
        // overlap kept.
        const double f = DerivedOverlap(p.width, p.height, s.stepLength);
        if (!OverlapUsable(f)) {
          RefuseHitStep("шаг %g даёт перекрытие %g вне пределов от %g до %g", s.stepLength, f, kMinOverlap,
                        kMaxOverlap);
          // 0 rather than -1, so the dialog opens again and the step can be changed.
          return 0;
        }
        s.overlap = f;
      }
      return PunchRectAlongContour(p, s.stepLength, s.overlap, s.overrun, s.bothDirections);
    }
    case 1: {
      double radius = s.roundRadius;
      GetRoundPunchDefinition(&s.roundNumber, &radius);
      // Radius and diameter are stored together, because current_punch reads the diameter while
      // this mode starts from the radius.
      s.roundRadius = radius, s.roundDiameter = 2 * radius, s.punchType = 1;
      if (s.roundOnContour)
        return PunchRoundOnContour(s.roundNumber, 2 * radius, s.scallopHeight, s.roundStep, s.stepFromScallop);
      return PunchRoundAlongOffset(s.roundNumber, 2 * radius, s.scallopHeight, s.roundStep, s.stepFromScallop);
    }
    case 2: return PunchGrid(current);
    case 3: return PunchSingleHits(current);
    case 4: return PunchRectInsideContour(dialog_rect(s), s.overlap, s.overrun);
    case 5: {
      PunchSet set;
      GetPunchSet(&set);
      return PunchCombined(set, s.scallopHeight, s.overlap, s.overrun, s.stepFromScallop, s.roundStep,
                           s.separateFiles);
    }
    case 6:
      // A round punch has no generator in this mode and goes back to the dialog.
      if (current.kind == kPunchRect || current.kind == kPunchShaped) return PunchAroundContour(current, s.stepLength);
      return 0;
    default: return 0;
  }
}

}  // namespace

// The punch is checked before the mode is looked at, so a shaped punch without a shape gives -1
// and ends the command whichever mode is set.
int RunPunchCommandOnce(PunchSettings& s) {
  if (PunchDialog(s) <= 0) return -1;
  RedrawDetail();
  PunchDescription current;
  if (!current_punch(s, &current)) return -1;
  return run_mode(s, current);
}

}  // namespace zor2d

using namespace zor2d;

extern "C" int PunchCommand(int mode) {
  PunchSettings& s = punch_settings();
  // A negative mode keeps the one remembered from the last run.
  if (mode >= 0) s.mode = mode;
  // All the work happens in the condition; results of 0 and 1 both lead to another dialog.
  while (RunPunchCommandOnce(s) >= 0) {
  }
  return 1;
}

// The entry is stored as a plain pointer under its name, so whoever calls it must cast it back to
// a function taking and returning int.
void Zor2DRegisterPunching() { ZorRegisterEntry("PunchCommand", reinterpret_cast<void*>(&PunchCommand)); }
