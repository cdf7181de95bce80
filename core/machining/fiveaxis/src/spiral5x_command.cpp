// Case 1 of the 5-axis menu: spiral milling between two guide curves, or
// round a surface closed across one direction between two of its
// parameter lines (the UV spiral, shown before it is machined). The
// dialogs, the picks, the worker, the toolpath file.
#include <vector>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/axis_choices5x.h"
#include "fiveaxis/axis_picks5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/spiral5x.h"
#include "fiveaxis/surface_closure.h"
#include "fiveaxis/surface_lines5x.h"
#include "fiveaxis/toolpath5x_file.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"

namespace zor::fiveaxis {
namespace {

namespace w = spiral_words;
namespace uvw = uvspiral_words;

constexpr int kPromptSurface = 8, kPromptGuide1 = 2209, kPromptGuide2 = 2210;
constexpr int kMessageNoStartAxes = 509, kMessageNoEndAxes = 510;

SpiralParams5x params_of(const Mill5xDialogParams& d) {
  SpiralParams5x p;
  p.radius = d.get_double(w::kRadius);
  p.passes = d.get_int(w::kPasses);
  p.allowance = d.get_double(w::kAllowance);
  read_leads_5x(
      d, {w::kLeadInKind, w::kLeadIn, w::kLeadOutKind, w::kLeadOut, w::kLeadInClearance, w::kLeadOutClearance}, p);
  p.spacing = d.get_double(w::kSpacing);
  p.start_rule = d.get_int(w::kStartAxis);
  p.end_rule = d.get_int(w::kEndAxis);
  p.no_refine = d.get_int(w::kNoRefine) != 0;
  p.start_only = d.get_int(w::kStartOnly) != 0;
  p.end_only = d.get_int(w::kEndOnly) != 0;
  return p;
}

// The three lines that show the band: the seam across it and its two
// boundaries once round from the seam; pending until the command decides.
struct BandLines {
  std::vector<Obj3D*> lines;
  ~BandLines() { clear(); }
  void clear() {
    for (Obj3D* e : lines) Obj3D_Delete(e);
    lines.clear();
  }
  void build(Obj3D* surface, const SpiralInput5x& in, double spacing) {
    clear();
    const int loop = in.loop_u ? 0 : 1, run = 1 - loop;
    for (Obj3D* e : {surface_iso_curve(surface, run, in.seam, in.start, in.end, spacing),
                     surface_iso_curve(surface, loop, in.start, in.seam, in.seam, spacing),
                     surface_iso_curve(surface, loop, in.end, in.seam, in.seam, spacing)})
      if (e) lines.push_back(e), model::display_entity(e);
  }
  // The lines kept in the model under one undo step.
  void keep() {
    Undo_NewStep();
    for (Obj3D* e : lines) Obj3D_UpdateExtent(e), Undo_CommitEntity(e, 0);
    Undo_DropEmptyStep();
    lines.clear();
  }
};

// The band of the UV spiral asked until it is accepted (answer 2 shows it
// and asks again); false when cancelled.
bool ask_band(Obj3D* surface, const SpiralParams5x& p, SpiralInput5x& in) {
  BandLines band;
  for (;;) {
    const Mill5xDialogParams d = run_dialog_5x(Dialog5x::UVSpiral);
    band.clear();
    if (d.answer() == 0) return false;
    in.seam = d.get_double(uvw::kSeam);
    in.start = d.get_double(uvw::kStart);
    in.end = d.get_double(uvw::kEnd);
    band.build(surface, in, p.spacing);
    if (d.answer() == kAnswerApply) continue;
    if (d.get_int(uvw::kKeepLines)) band.keep();
    return true;
  }
}

// The picks of one boundary's tool axis; false for Esc.
bool pick_axis(int rule, int message, AxisPicks5x& picks, ContourInput5x& def) {
  return pick_axis_rule_5x(rule, picks, def, message) && !zor_esc_hit();
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xSpiral() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Spiral);
  if (d.answer() == 0) return 0;
  const SpiralParams5x p = params_of(d);
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  const int closure = surface_closure(surface.data);
  if (closure == 0) return zor_error_message(701), 0;
  SpiralInput5x in;
  in.surface = surface.data;
  // Closed across u (alone or with v): the band winds round u, as its
  // preview shows it; otherwise round v.
  in.loop_u = closure == 2 || closure == 4;
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  in.start_axis.surface = in.end_axis.surface = surface.data;
  in.start_axis.side = in.end_axis.side = in.side;
  CurveCopy5x guide1, guide2;
  AxisPicks5x start_picks, end_picks;
  if (d.get_int(w::kUV)) {
    const int answer = ask_iso_direction(surface, in.loop_u ? 1 : 0);
    if (answer == 0) return 0;
    in.dir = -answer;  // the second arrow is the derivative itself
    if (!ask_band(surface.entity, p, in)) return 0;
    if (!pick_axis(p.start_rule, kMessageNoStartAxes, start_picks, in.start_axis)) return 0;
    if (!pick_axis(p.end_rule, kMessageNoEndAxes, end_picks, in.end_axis)) return 0;
  } else {
    if (pick_curve_5x(kPromptGuide1, true, guide1) != Pick5x::Picked) return 0;
    if (!pick_axis(p.start_rule, kMessageNoStartAxes, start_picks, in.start_axis)) return 0;
    if (pick_curve_5x(kPromptGuide2, true, guide2) != Pick5x::Picked) return 0;
    if (!pick_axis(p.end_rule, kMessageNoEndAxes, end_picks, in.end_axis)) return 0;
    in.guide1 = in.start_axis.guide = guide1.get();
    in.guide2 = in.end_axis.guide = guide2.get();
  }
  Path5xPoint* list = nullptr;
  report_and_save_5x(spiral_5x_points(in, p, &list), &list, 2 * p.radius, p.radius,
                     d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  return 0;
}

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xSpiral", reinterpret_cast<void*>(&Mill5xSpiral)), true);
}  // namespace
