#pragma once
// The STEP writer: lines, polylines and point chains of the model as an
// ISO 10303-21 exchange file (AP203 header), each a list of points and the
// polyline through them. Lines end with CR LF; the trailer has no line end.
#include <cstdio>
#include <string>

#include "base/export.h"

struct EntListNode;

extern "C" {

// Writes the whole file for the selection in list order; 1 when every
// entity was written, 0 when one could not be (it is left out, the file is
// still closed with its trailer).
ZOR3D_API int StepWriteEntities(std::FILE* out, EntListNode* selection);
// Resets the instance numbers and writes the header naming the file.
ZOR3D_API void StepWriteHeader(std::FILE* out, const char* name);
// n point instances (three doubles each) and their polyline; 1, or 0 when n
// is below 1.
ZOR3D_API int StepPutPolyline(int n, const double* points, std::FILE* out);
ZOR3D_API void StepWriteTrailer(std::FILE* out);

}  // extern "C"

namespace zor::model {
// A coordinate as the file writes it: "%.12g", always with a decimal point
// (before the exponent when there is one), the exponent mark "E".
ZOR3D_API std::string step_real(double v);
}  // namespace zor::model
