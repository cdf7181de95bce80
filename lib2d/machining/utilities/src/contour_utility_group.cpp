// The command group of the contour utilities and its equidistant loop.
#include "base/entry_table.h"
#include "base/messages.h"
#include "contour/offset.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/machining/sheet_layout.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// The picker of one equidistant sub-code: the source list, and for the
// value and fine offsets the picked objects, for the slope offset the
// height of the new contours.
int pick_source(int subCode, BCnt** source, ObjectList2D** picked, double* height) {
  // A 0 from here ends the loop, which is also the answer to an unknown sub-code. Only codes 3 and
  // 12 hand their picks back; the other setups free them themselves.
  switch (subCode) {
    case 1: return EqdsOffsetSetup(source);
    case 3: return ValueOffsetSetup(source, picked);
    case 4: return CutterOffsetSetup(source);
    case 10: return SlopeOffsetSetup(source, height);
    case 12: return FineOffsetSetup(source, picked);
    default: return 0;
  }
}

int offset_failure_message(int subCode) {
  switch (subCode) {
    case 1: return 811;
    case 3: return 813;
    case 4:
    case 12: return 814;
    // 0 stands for no message, so a failed slope offset goes back to picking silently.
    default: return 0;
  }
}

void equidistant_loop(int subCode) {
  UtilityRun run;
  for (;;) {
    BCnt* source = nullptr;
    ObjectList2D* picked = nullptr;
    double height = 0;
    // Both lists are freed on this path too, since a setup can return 0 with picks already made,
    // as when the value is cancelled after the selection.
    if (!pick_source(subCode, &source, &picked, &height)) {
      FreeBCntList(&source);
      FreeSelection2D(&picked);
      return;
    }
    const double t = get_Zor_epsilon_2d();
    BCnt* result = nullptr;
    int r;
    {
      EngineToleranceScope tolerances(0.01 * t, t);
      r = OffsetContours(0, 0.01 * t, &source, &result);
    }
    if (r != 0) {
      FreeBCntList(&result);
      // Cancelling is reported the same way for each sub-code and comes before the sub-code's own
      // message. Neither ends the loop: the next pass asks again.
      if (r == kOffsetCancelled) error_message2d(702);
      else if (int m = offset_failure_message(subCode)) error_message2d(m);
    } else {
      // The run gets a pointer to a local of this pass, so it is cleared again before that
      // variable goes away.
      run.height = subCode == 10 ? &height : nullptr;
      run.confirm(&result, &picked, picked ? 1 : 0);
      run.height = nullptr;
    }
    FreeBCntList(&source);
    FreeSelection2D(&picked);
  }
}

}  // namespace
}  // namespace zor2d

using namespace zor2d;

extern "C" {

int M2D_Utils(int subCode) {
  ClearDetailEntityIds();
  switch (subCode) {
    case 1:
    case 3:
    case 4:
    case 10:
    case 12: equidistant_loop(subCode); break;
    case 2: HatchContours(); break;
    case 5: StockBlank2D(); break;
    case 6: LatheCutterOutline(); break;
    case 7: CombineContours(0); break;
    case 8: SubtractContours(); break;
    case 9: CombineContours(1); break;
    case 11: CutByContours(); break;
    case 13: LayoutDetailsOnSheet(); break;
    case 14: WidthOffset(); break;
    default: break;
  }
  return 0;
}

// Callers reach the command by this string, so it has to match the name they look up.
void Zor2DRegisterUtilityEntries() {
  ZorRegisterEntry("M2D_Utils", reinterpret_cast<void*>(&M2D_Utils));
}

}  // extern "C"
