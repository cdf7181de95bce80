#pragma once
// The dialogs of the contour utilities: the stock blank ("ZAG2D"), hatch
// lines ("STRIH"), a taper ("UCLON"), the offset contour ("EQDS") and the
// cutter offset ("FREZ"). Each shows a copy of the caller's values and
// hands them back only on OK; a refused field keeps the dialog open on it.
// 1 on OK, 0 on Cancel.
#include "lib2d/export.h"

namespace zor2d {

// Margins dx, dy (the check box "equal" makes dy follow dx) and the method
// (0 around the extents, 1 the smallest turned box).
ZOR2D_API int BlankDialog(double* dx, double* dy, int* method);
ZOR2D_API int HatchDialog(double* angle, double* spacing);
ZOR2D_API int TaperDialog(double* angle, double* depth);
// Side: 0, 1 or 2; the region flag comes back 0 for side 2. The two corner
// angles and the offset algorithm switch are the shared offset settings.
ZOR2D_API int OffsetContourDialog(double* distance, double* second, int* side, int* count,
                                  int* regions);
ZOR2D_API int CutterOffsetDialog(double* diameter, double* second, int* regions);

// The offset settings the utilities and the machining operations share.
struct SharedOffsetSettings {
  double rollingAngle = 178.0;  // first corner angle, degrees
  double cuttingAngle = 0.0;    // second corner angle, degrees
  int algorithm = 0;            // 0 the first offset algorithm, 1 the second
};
ZOR2D_API SharedOffsetSettings& shared_offset_settings();

}  // namespace zor2d
