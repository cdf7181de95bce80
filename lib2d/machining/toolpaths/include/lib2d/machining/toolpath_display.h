#pragma once
// Drawing a toolpath file into the 2D window over the detail: moves in the
// colours of their feed classes, arcs and full circles, marker points, the
// tool's outline and swept area, the radius compensation, direction marks,
// punch hits, and step-by-step playback when several toolpaths are shown.
// Drawings are serialised: the command's worker and the redraw thread may
// both ask for one, and the text reader holds one current file.
#include <atomic>
#include <cstdint>
#include "lib2d/export.h"

namespace zor2d {

struct ToolpathDisplayOptions {
  int32_t step_delay = 5;
  int32_t step_wait = 5;
  double step_delay_factor = 0.5;
  double section_level = 0.0;  // the negative of the viewing section's height
  int32_t show_rapids = 1;
  int32_t show_compensation = 1;
  int32_t show_trace = 1;
  int32_t show_direction = 1;
  int32_t pen = 15;
  int32_t has_depth_moves = 1;
  int32_t start_move = 0;
};
ZOR2D_API ToolpathDisplayOptions& toolpath_display_options();

// What the last drawing leaves for the confirmation question.
struct ShownToolpathSummary {
  int32_t form = -1;  // -1 text, 20 APT, 1001..1003 punching, else the binary kind word
  int32_t number = 0;
  int32_t tool_int = 0;
  double a = 0, b = 0;          // tool diameter and corner radius, or punch width and height
  double extra1 = 0, extra2 = 0;
  int32_t moves = 0;            // moves drawn plus one
};
ShownToolpathSummary& shown_toolpath_summary();

// 1 while a drawing runs; cleared from outside to stop it.
std::atomic<int32_t>& DrawingActive();
// 1 while several toolpaths are shown with step delays and tool outlines.
ZOR2D_API std::atomic<int32_t>& DynamicDisplay();

// 1 drawn (also when a newer redraw cut it short), 0 not drawn (status -1
// when Esc stopped it), -1 the APT form outside the dynamic display.
ZOR2D_API int DrawToolpathFile(const char* path, int number, int* status, int* tool_int);
// The same with (dx, dy) added to every point; the APT form is not drawn.
ZOR2D_API int DrawToolpathFileSub(const char* path, int number, int* status, int* tool_int, double dx, double dy);

void SetToolpathPen(int pen);
int ExchangeTraceOption(int value);
// The tool's outline at (x, y) as a toolpath's first point shows it: a
// circle of radius R in the outline colour (with the trace option on, also
// the tool's footprint in the pen colour).
void DrawToolOutlineAtFirstPoint(double x, double y, double R);
void ScaleStepDelay();
// The options dialog "TPDRAW"; 0 when cancelled.
int EditToolpathDisplayOptions();

// The palette colour of a move of feed index f.
int FeedColour(int f);

// The binary form's drawing registers itself here; without it binary
// files are not drawn by this display. Non-zero: drawn.
struct BinaryToolpathDrawer {
  int (*draw)(const char* path, int number, int* status, int* tool_int, double dx, double dy) = nullptr;
};
BinaryToolpathDrawer& binary_toolpath_drawer();
// The APT form's macro drawing (run in the dynamic display).
struct AptToolpathDrawer {
  int (*draw)(const char* path) = nullptr;
};
AptToolpathDrawer& apt_toolpath_drawer();

}  // namespace zor2d
