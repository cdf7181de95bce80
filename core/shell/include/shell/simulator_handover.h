#pragma once
// The hand-over of toolpaths, the part model and the stock to the
// material-removal simulator: each toolpath becomes an APT program, the
// model and the stock box STL files, all listed in a cfg list whose path
// the simulator receives. The simulator is the program of the setting
// "Sys/Sim/Program" ("pelta.exe" of the program folder when unset).
#include <string>
#include <vector>

#include "base/export.h"

extern "C" {

// The command (toolpath panel item 6). 1 when the simulator was started.
int SimulateToolpaths();
// Feed codes 0, 1, 4 and 5 extend the box by the point (1); others leave
// it (0).
ZOR3D_API int ExtendPathBox(int feed, const double point[3], double min[3], double max[3]);

}  // extern "C"

namespace zor::shell {

struct PathBox {
  double min[3] = {0, 0, 0};
  double max[3] = {0, 0, 0};
  bool empty = true;
};

// The box of a toolpath file's moves (arcs by their steps); false when the
// file cannot be read (error 120).
ZOR3D_API bool toolpath_box(const char* path, PathBox& box);
// The stock around a toolpath box: a flat box gets 1 below and above, then
// the box grows by 0.001 of its diagonal, in z downwards only.
ZOR3D_API void grow_path_box(PathBox& box);
// The cfg list ("N", path and flag per program, the stock pair, the design
// pair) written to a new temporary file; its path, or empty (error 120).
ZOR3D_API std::string write_cfg_list(const std::vector<std::string>& programs, const std::string& stock,
                                     const std::string& design);
// The simulator's one argument for a cfg list.
ZOR3D_API std::string simulator_argument(const std::string& cfg_list);

}  // namespace zor::shell
