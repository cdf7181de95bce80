// Case 5 of the 5-axis menu: the contour along a guide curve on a surface.
// The dialog, the picks of the axis rule, the worker, the toolpath file.
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/axis_picks5x.h"
#include "fiveaxis/contour5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/toolpath5x_file.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

namespace w = contour_words;

constexpr int kPromptSurface = 8, kPromptGuide = 3;
constexpr int kMessageNoAxes = 513;

// The entities of the run: picked groups un-highlighted, copies deleted.
struct ContourRun {
  CurveCopy5x guide;
  AxisPicks5x picks;
  Path5xPoint* list = nullptr;
  // After report_and_save_5x this finds a null head, because Path5xPoint_FreeList clears it, so
  // the list is not freed twice.
  ~ContourRun() { Path5xPoint_FreeList(&list); }
};

// The values are copied unchecked; Mill5xContour tests step and radius before using them.
ContourParams5x params_of(const Mill5xDialogParams& d) {
  ContourParams5x p;
  p.radius = d.get_double(w::kRadius);
  p.allowance = d.get_double(w::kAllowance);
  p.step = d.get_double(w::kStep);
  p.rule = d.get_int(w::kRule);
  read_leads_5x(
      d, {w::kLeadInKind, w::kLeadIn, w::kLeadOutKind, w::kLeadOut, w::kLeadInClearance, w::kLeadOutClearance}, p);
  return p;
}

}  // namespace

}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

// Asks for the dialog, surface, side, guide and axis rule in that order, and an ending at any of
// them returns before a path is begun. The return value is 0 in every case; the outcome reaches
// the user through messages.
extern "C" int Mill5xContour() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Contour);
  if (d.answer() == 0) return 0;
  const ContourParams5x p = params_of(d);
  // The negated tests also turn away a NaN.
  if (!(p.step > 0) || !(p.radius > 0)) return zor_error_message(701), 0;
  ContourRun run;
  ContourInput5x in;
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  in.surface = surface.data;
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  if (pick_curve_5x(kPromptGuide, true, run.guide) != Pick5x::Picked) return 0;
  // in only borrows the curve; run owns the copy and must outlive the worker's call.
  in.guide = run.guide.get();
  if (!pick_axis_rule_5x(p.rule, run.picks, in, kMessageNoAxes)) return 0;
  const int result = contour_5x_points(in, p, &run.list);
  // Called for failures too, since it shows the message, decides whether to save and frees the
  // list. A radius of 5 is passed as 10 and 5.
  report_and_save_5x(result, &run.list, 2 * p.radius, p.radius,
                     d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  return 0;
}

namespace {
// The initialiser registers the command during static initialisation; the comma expression only
// supplies the bool.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xContour", reinterpret_cast<void*>(&Mill5xContour)), true);
}  // namespace
