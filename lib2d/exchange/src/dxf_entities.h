#pragma once
// The readers of the DXF entities made of single pieces; each is called with
// its code-0 keyword current and leaves the group after the entity current.
#include "dxf_import_context.h"

namespace zor2d {

void dxf_read_line(DxfImport& im);
void dxf_read_point(DxfImport& im);
void dxf_read_arc(DxfImport& im);
void dxf_read_circle(DxfImport& im);
void dxf_read_trace(DxfImport& im);
void dxf_read_ellipse(DxfImport& im);
void dxf_read_text(DxfImport& im);
void dxf_read_dimension(DxfImport& im);

}  // namespace zor2d
