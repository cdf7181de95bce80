#pragma once
// The writers of the drawing export: the marked objects of a detail as a
// Windows metafile, an HPGL plot, encapsulated PostScript, DXF entities or
// IGES. Each file is written whole into a temporary and takes the target's
// name only when complete; 1 when written, else 0 after error 101 (no file
// can be made) or 801 (a write failed, or the extents cannot be drawn),
// the old file left as it was.
struct Detail;

namespace zor2d {

// Orientation non-zero turns the drawing by 90 degrees; width 2 is that
// of dimensions; colour mode 1 chooses the pen by the object's colour.
int ExportMetafileDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax,
                          int orientation, double width1, double width2, int colour_mode);
int ExportPlotterDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax,
                         int orientation, double width1, double width2, int colour_mode);
int ExportPostScriptDrawing(Detail* detail, const char* path, double xmin, double ymin, double xmax, double ymax);
int ExportDxfDrawing(const char* path, Detail* detail);
int ExportIgesDrawing(const char* path, Detail* detail);

}  // namespace zor2d
