#pragma once
// The IGES writer: the selected entities as an IGES 5.1 file of 80-column
// lines (CR LF). The global section, the directory entries and the
// parameter data are gathered in three unique temporary work files while
// the entities are written and joined into the output at the end, so the
// file is never held in memory. A failure anywhere gives 0 and writes
// nothing to the output; the work files are removed on every exit.
#include <cstdio>
#include <string>

#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// ---- Record writer ----
// Resets the writer and makes the directory and parameter work files.
ZOR3D_API int IgesOpenWork();
ZOR3D_API int IgesWriteGlobal(const char* product, const char* file_name, const char* system, const char* author,
                              const char* organisation, double resolution);
// The drawing form of the 2D drawing export, set after IgesOpenWork: lines
// end in LF, directory entries carry no level, colour or form, the start
// section has a second line (this text) and the terminate line counts it.
ZOR3D_API void IgesSetDrawingForm(const char* second_start_line);
// A global section of the caller's parameters (is_text: a string, which
// may be split across lines; a number is not).
ZOR3D_API int IgesWriteGlobalSlots(const char* const* texts, const int* is_text, int n);
ZOR3D_API void IgesBeginEntity();
// One parameter and its delimiter (";" when last); 0 when the work files
// are not open, the text has 64 or more characters or a write failed.
ZOR3D_API int IgesPutField(const char* text, int last);
ZOR3D_API int IgesPutInt(int value, int last);
ZOR3D_API int IgesPutPointer(long value, int last);
ZOR3D_API int IgesPutReal(double value, int last);
ZOR3D_API int IgesPutDefault(int last);
// Previous flag; 1 writes reals without rounding to the resolution.
ZOR3D_API int IgesSetExact(int flag);
ZOR3D_API void IgesSetLevel(int level);
ZOR3D_API void IgesSetColour(int colour);
// The two directory lines of the entity just written; its DE, or 0.
ZOR3D_API long IgesPutDirectory(int type, int form, int dependent);
// Start, global, directory, parameter and terminate sections into out.
ZOR3D_API int IgesJoinSections(std::FILE* out);
// Drops the work files of an export that did not finish.
ZOR3D_API void IgesCloseWork();

// ---- Entity writers: the DE written, or 0 ----
ZOR3D_API long IgesPutPoint(double x, double y, double z, int dependent);
ZOR3D_API long IgesPutLine(const double p1[3], const double p2[3], int dependent);
ZOR3D_API long IgesPutPolyline(const double* points, int n, int dependent);
ZOR3D_API long IgesPutBezierCurve(const double* points, int n, int degree, int dependent);
ZOR3D_API long IgesPutSplineCurve(const double* points, int spans, int dependent);
ZOR3D_API long IgesPutRuledSurface(long first, long second, int dependent);
ZOR3D_API long IgesPutRevolution(long curve, const double axis_start[3], const double axis_end[3], double start_angle,
                                 double end_angle, int dependent);
ZOR3D_API long IgesPutSplineSurface(const SurfaceData* s, int dependent);
ZOR3D_API long IgesPutNurbsSurface(const SurfaceData* s, int dependent);
ZOR3D_API long IgesPutOffsetSurface(long base, const double normal[3], double distance, int dependent);
ZOR3D_API long IgesPutSurface(const SurfaceData* s, int dependent);
ZOR3D_API long IgesPutTrimmedSurface(const SurfaceData* s, int dependent);

// The export table's writer: 1 when the whole file was written, else 0
// with nothing written to out.
ZOR3D_API int IgesWriteEntities(std::FILE* out, EntListNode* selection);

}  // extern "C"

namespace zor::model {
// A real parameter as written: rounded to the resolution unless exact,
// "%-.14G", always with a decimal point (before the exponent mark).
ZOR3D_API std::string iges_real(double value, double resolution, bool exact);
}  // namespace zor::model
