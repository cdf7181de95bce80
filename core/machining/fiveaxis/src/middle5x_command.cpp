// Case 4 of the 5-axis menu: the intermediate curves between two curves.
#include <vector>

#include "base/entry_table.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/picks5x.h"

namespace zor::fiveaxis {
namespace {

namespace w = middle_words;

constexpr int kPromptSurface = 8, kPromptFirst = 2209, kPromptSecond = 2210, kPromptSyncPoint = 216;

// A copy that cannot be made counts as Ended, so the command stops as if the user had cancelled.
Pick5x pick_copy(int prompt, CurveCopy5x& copy) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kCurveMask5x, r);
  if (got != Pick5x::Picked) return got;
  return copy.make(r.entity, false) ? Pick5x::Picked : Pick5x::Ended;
}

}  // namespace

// Points are picked in turn, first curve then second. A skipped pick closes the round; a wrong
// count shows its note and starts again from an empty list. Only an ended pick gives false.
bool pick_sync_points_5x(std::vector<Point3d>& out) {
  for (;;) {
    out.clear();
    for (;;) {
      PickResult r;
      const Pick5x got = pick_entity_5x(kPromptSyncPoint, kTypePoint, r);
      if (got == Pick5x::Ended) return false;
      Point3d p, same;
      // For a point entity curve_ends writes the same position to both outputs, so the second is
      // ignored.
      if (got != Pick5x::Picked || !curve_ends(r.entity, p, same)) break;
      out.push_back(p);
    }
    const int message = sync_points_message(out.size());
    if (message == 0) return true;
    show_5x_note(message);
  }
}

}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

// The surface is optional: skipping its pick goes on without one, while ending it stops the
// command. The picked curves are copies, deleted on return; the new curves are already in the
// model by then.
extern "C" int Mill5xMiddle() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Middle);
  if (d.answer() == 0) return 0;
  MiddleParams5x p;
  p.curves = d.get_int(w::kCurves);
  p.smooth = d.get_int(w::kSmooth) != 0;
  p.approximate = d.get_int(w::kApproximate) != 0;
  p.step = d.get_double(w::kStep);
  MiddleInput5x in;
  PickedSurface5x surface;
  const Pick5x got = pick_surface_5x(kPromptSurface, surface);
  if (got == Pick5x::Ended) return 0;
  if (got == Pick5x::Picked) in.surface = surface.data;
  CurveCopy5x first, second;
  // The second prompt appears only after the first curve was picked.
  if (pick_copy(kPromptFirst, first) != Pick5x::Picked || pick_copy(kPromptSecond, second) != Pick5x::Picked) return 0;
  in.first = first.get(), in.second = second.get();
  if (!pick_sync_points_5x(in.sync)) return 0;
  // The returned flag is not needed, as there is no path to save.
  report_result_5x(middle_5x_curves(in, p));
  return 0;
}

namespace {
// Registration happens during static initialisation, through the comma expression.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xMiddle", reinterpret_cast<void*>(&Mill5xMiddle)), true);
}  // namespace
