#pragma once
// Importing into the open 3D model: point text (points, lines, polylines
// or splines through the points of each group of the file).

#include <string>

#include "base/export.h"

extern "C" {

// 1 IGES, 2 DXF, 3 point text, 4 part converter; other values do nothing.
int M3D_Import(int variant);

// The IGES translator's progress handler: op 0 opens the progress bar with
// the message value, 1 shows the fraction value and answers 1 after Cancel,
// 2 closes the bar; other ops answer 1.
ZOR3D_API int ImportProgress(int op, double value);

}  // extern "C"

namespace zor::shell {

// The entities of the groups of a point-text file, committed one group at
// a time: a point for one point, else a spline through the points (splines
// set) or a polyline (a line for two points). The number committed, or -1
// when the file cannot be opened (error 120).
ZOR3D_API int import_point_text(const char* path, bool splines);

// A temporary file of an import ("##import..."), removed on every way out.
struct ZOR3D_API ImportTemp {
  std::string path;
  ImportTemp() = default;
  ImportTemp(const ImportTemp&) = delete;
  ImportTemp& operator=(const ImportTemp&) = delete;
  ~ImportTemp();
  // A new temporary file; false (error 120 shown) when none can be made.
  bool make();
};

// The translators' handlers: their errors go to zor_error_message, their
// break test is zor_esc_hit and their progress the handler given. False
// when the translator library does not name them.
ZOR3D_API bool set_translator_handlers(int (*progress)(int op, double value));

}  // namespace zor::shell
