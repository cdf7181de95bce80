// The area properties of a picked region, measured on the machining
// contours built from the selection.
#include "lib2d/machining/region_properties.h"

#include "base/entry_table.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"
#include "shell/table_dialog.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Lines, arcs, splines, contours and texts.
constexpr int kRegionKinds = 2 | 4 | 8 | 16 | 64;
constexpr int kPropertiesTable = 518, kMarkCentroid = 460;

}  // namespace

int MeasureRegion2D(const ObjectList2D* list, MassProperties2D* out) {
  if (!list || !out) return 0;
  ClearDetailEntityIds();
  FreeBCntBuilder();
  // The closed objects make the region; a selection without any is
  // measured along its open contours.
  BuildBCnts(list, 0, 1);
  if (!bcnt_builder().head) BuildBCnts(list, 0, 0);
  const int measured = bcnt_builder().head ? ContourListMassProperties(out) : 0;
  FreeBCntBuilder();
  return measured;
}

void RegionPropertiesCommand() {
  SetReverseSelection2D(0);
  ObjectList2D* list = nullptr;
  const int status = SelectObjects2D(0, kRegionKinds, &list);
  SetReverseSelection2D(0);
  if (status < 1 || !list) {
    FreeSelection2D(&list);
    return;
  }
  MassProperties2D m{};
  const int measured = MeasureRegion2D(list, &m);
  FreeSelection2D(&list);
  if (measured &&
      show_table2d(kPropertiesTable, m.perimeter, m.area, m.momentX, m.momentY, m.centroidX, m.centroidY) > 0 &&
      get_alternative2d(kMarkCentroid, 0, 1, 1) > 0)
    create_marker(m.centroidX, m.centroidY);
  RedrawDetail();
}

void Zor2DRegisterRegionProperties() {
  ZorRegisterEntry("MeasureMachiningContours2D", reinterpret_cast<void*>(+[](int) {
                     RegionPropertiesCommand();
                     return 0;
                   }));
}

}  // namespace zor2d
