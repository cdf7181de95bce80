#pragma once
// The drawing imports of the 2D mode: DXF drawings and PostScript outlines
// read into the current detail, and the lines of a pasted sketch text.
// An import that meets a fault of its file shows one error naming it and
// takes back whatever it had made; the 2D tolerance it narrows for its
// length is restored on every exit.
#include <string>

#include "lib2d/exchange/dxf_reader.h"

namespace zor2d {

// The DXF text imported into the current detail: 1 read, 0 refused (the
// error shown, the detail as before).
int ImportDxfText(std::string text, const DxfLimits& limits, const char* name);
// The file at path (its size within the limits).
int ImportDxfFile(const char* path, const DxfLimits& limits);

// The PostScript outline text imported into the current detail: 1 read,
// 0 refused (no "%!" in it); name names it in errors.
int ImportEpsText(const std::string& text, const char* name);

// Where the pasted sketch stands: the current point and contour, kept from
// line to line and from paste to paste.
void ResetSketchPaste2D();

void Zor2DRegisterImportEntries();

}  // namespace zor2d

extern "C" {
// The import entries the import commands call by name; the result is 1
// when the file was read.
int ReadDxfFile(const char* path);
int ImportEpsOutlines(const char* path);
// One line of a pasted "zorva" sketch drawn into the current detail: 1
// drawn, 0 when the line was refused (an unknown command, missing numbers).
int PasteCommandLine2D(const char* line);
}
