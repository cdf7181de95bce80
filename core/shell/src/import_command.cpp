// The import command: the file dialog, the question and the building of
// the entities of a point-text file.
#include "shell/import_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/obj3d.h"
#include "model/point_text.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "utils/file_utils.h"

namespace zor::shell {
namespace {

constexpr int kErrCannotOpen = 120;
constexpr int kErrNoPartConverter = 209;
constexpr int kAskSplines = 314;
constexpr int kMsgPartConverter = 537;

// The entity of one group on the pending list, or null.
Obj3D* group_entity(const std::vector<Point3d>& points, bool splines) {
  const int n = static_cast<int>(points.size());
  if (n == 1) return Obj3D_CreatePoint(points[0].x, points[0].y, points[0].z);
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, n);
  if (!polyline || !splines) {
    if (polyline && n == 2) Obj3D_SetType(polyline, kTypeLine);
    return polyline;
  }
  Obj3D* spline = Obj3D_PolylineToSpline(polyline);
  Obj3D_Delete(polyline);
  if (CurveRecord* c = CurveOf(spline)) bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  return spline;
}

std::string model_path_with(const char* extension) {
  std::string drive, folder, name;
  SplitPath(ZorGetPath(), &drive, &folder, &name, nullptr);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), extension);
}

int import_point_text_command() {
  char path[260] = {0};
  std::strncpy(path, model_path_with("txt").c_str(), sizeof path - 1);
  if (!FileOpenDlg_TXT(path)) return 0;
  const int answer = zor_get_alternative(kAskSplines, 0, 1, 1);
  if (answer < 0) return 0;
  return import_point_text(path, answer == 1) > 0 ? 1 : 0;
}

// The part converter of the other CAD system is not part of this system.
int import_part() {
  zor_message(kMsgPartConverter);
  zor_error_message(kErrNoPartConverter);
  zor_message(0);
  return 0;
}

}  // namespace

int import_point_text(const char* path, bool splines) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    zor_error_message(kErrCannotOpen, path);
    return -1;
  }
  const auto groups = zor::model::read_point_groups(in);
  std::fclose(in);
  int made = 0;
  for (const auto& points : groups) {
    Obj3D* e = group_entity(points, splines);
    if (!e) break;
    Obj3D_UpdateExtent(e);
    zor_display_entity(e);
    Obj3D_Commit(e);
    ++made;
  }
  return made;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" int M3D_Import(int variant) {
  switch (variant) {
    case 1:
    case 2:
      return command_unavailable("M3D_Import");
    case 3:
      return import_point_text_command();
    case 4:
      return import_part();
    default:
      return 0;
  }
}
