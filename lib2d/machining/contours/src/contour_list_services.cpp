// Preparation, regions and closing of machining-contour lists.
#include "lib2d/machining/contour_list_services.h"

#include "contour/frame_path.h"
#include "contour/nesting.h"
#include "contour/regions.h"

namespace zor2d {

int PrepareTopContours(int mode, BCnt** list) { return SortByNesting(mode, list); }

int BuildBCntRegions(BCnt** list, int* depth, BCntRegion** out) {
  return MakeBCntRegions(list, depth, out);
}

int CloseOpenBCntByBox(const BCnt* contour, double xmin, double ymin, double xmax, double ymax,
                       BCntElement** out) {
  // The ends reach the frame along their tangents (link mode 1).
  return FrameReturnPath(contour, 0, 0, 1, 0, xmin, ymin, xmax, ymax, out);
}

}  // namespace zor2d
