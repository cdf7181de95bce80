// The import command: the file dialog, the question and the building of
// the entities of a point-text file.
#include "shell/import_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/point_text.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "shell/file_dialogs.h"
#include "shell/iges_options.h"
#include "shell/progress_bar.h"
#include "shell/param_dialogs.h"
#include "utils/file_utils.h"

namespace zor::shell {
namespace {

constexpr int kErrCannotOpen = 120;
constexpr int kErrNoPartConverter = 209;
constexpr int kAskSplines = 314;
constexpr int kMsgPartConverter = 537;
constexpr int kFilterDxf = 753;
constexpr int kFilterAll = 750;

// The entity of one group on the pending list, or null.
Obj3D* group_entity(const std::vector<Point3d>& points, bool splines) {
  // The group must hold at least one point, because points[0] is read on every path.
  const int n = static_cast<int>(points.size());
  if (n == 1) return Obj3D_CreatePoint(points[0].x, points[0].y, points[0].z);
  // Passes the address of the first coordinate, so Point3d has to remain plain x, y, z values
  // lying one after another.
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, n);
  if (!polyline || !splines) {
    // Two points without splines become a line; when splines are wanted, a pair goes through the
    // conversion below like a longer group.
    if (polyline && n == 2) Obj3D_SetType(polyline, kTypeLine);
    return polyline;
  }
  Obj3D* spline = Obj3D_PolylineToSpline(polyline);
  // The polyline is only the source of the conversion and is deleted once the spline has been made
  // from it.
  Obj3D_Delete(polyline);
  if (CurveRecord* c = CurveOf(spline)) bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, c);
  return spline;
}

// Proposes a file beside the one ZorGetPath names: the same drive, folder and name, with only the
// extension replaced.
std::string model_path_with(const char* extension) {
  std::string drive, folder, name;
  SplitPath(ZorGetPath(), &drive, &folder, &name, nullptr);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), extension);
}

int import_point_text_command() {
  char path[260] = {0};
  // Copying one character less than the size keeps the last zero of the cleared array, so a long
  // path is cut but still terminated.
  std::strncpy(path, model_path_with("txt").c_str(), sizeof path - 1);
  if (!FileOpenDlg_TXT(path)) return 0;
  const int answer = zor_get_alternative(kAskSplines, 0, 1, 1);
  if (answer < 0) return 0;
  // Both -1 for a file that cannot be opened and 0 for no entities become a result of 0.
  return import_point_text(path, answer == 1) > 0 ? 1 : 0;
}

using TransFn = int(int, char**);

// The translator's model text merged into the open model; the temporary
// file goes in any case. A translation that failed (reported by the
// translator) merges nothing.
int merge_translation(TransFn* translate, int count, char** vector, ImportTemp& out) {
  if (translate(count, vector) != 1) return 0;
  return LoadModel3D(out.path.c_str(), 1) ? 1 : 0;
}

int import_iges() {
  auto* translate = entry<TransFn>("TransIGES");
  if (!translate || !set_translator_handlers(ImportProgress)) return command_unavailable("TransIGES");
  // Made before the dialog because its path goes into the argument vector. As a local it outlives
  // the merge, and its destructor also removes the file when the dialog is cancelled.
  ImportTemp out;
  if (!out.make()) return 0;
  char input[260] = {0};
  std::strncpy(input, model_path_with("igs").c_str(), sizeof input - 1);
  char empty[1] = {0};
  // Slot 0 is an empty string, slot 1 the input and slot 2 the output; options follow from slot 3.
  // The dialog writes the chosen path back into input, and out.path must not change while its
  // pointer is in use.
  char* vector[3 + kIgesMaxOptions] = {empty, input, out.path.data()};
  int count = 3;
  if (!DlgIGES_Params(vector, &count)) return 0;
  return merge_translation(translate, count, vector, out);
}

// The DXF drawing the user chooses, through the translator.
int import_dxf() {
  auto* translate = entry<TransFn>("TransDXF");
  if (!translate || !set_translator_handlers(ImportProgress)) return command_unavailable("TransDXF");
  char input[260] = {0};
  std::strncpy(input, model_path_with("dxf").c_str(), sizeof input - 1);
  // The file is chosen before the temporary one is made, so cancelling here leaves nothing to
  // remove.
  if (!ZorFileOpenDlg(input, nullptr, 1, 2, kFilterDxf, kFilterAll)) return 0;
  ImportTemp out;
  if (!out.make()) return 0;
  char empty[1] = {0};
  char* vector[3] = {empty, input, out.path.data()};
  return merge_translation(translate, 3, vector, out);
}

// The part converter of the other CAD system is not part of this system.
int import_part() {
  zor_message(kMsgPartConverter);
  zor_error_message(kErrNoPartConverter);
  zor_message(0);
  return 0;
}

}  // namespace

ImportTemp::~ImportTemp() {
  if (!path.empty()) std::remove(path.c_str());
}

bool ImportTemp::make() {
  if (MakeTempFileName(path, "##import")) return true;
  zor_error_message(kErrCannotOpen, path.c_str());
  return false;
}

bool set_translator_handlers(int (*progress)(int op, double value)) {
  using ErrorFn = int (*)(int, ...);
  using BreakFn = int (*)();
  using ProgressFn = int (*)(int, double);
  auto* on_error = entry<void(ErrorFn)>("IGES_SetErrMesHandler");
  auto* on_break = entry<void(BreakFn)>("IGES_SetBrkHandler");
  auto* on_progress = entry<void(ProgressFn)>("IGES_SetProgressHandler");
  // All three entries are looked up before any is called, so a translator lacking one gets no
  // handlers at all and the import reports the command as unavailable. The DXF import uses these
  // same entries.
  if (!on_error || !on_break || !on_progress) return false;
  on_error(zor_error_message);
  on_break(zor_esc_hit);
  on_progress(progress);
  return true;
}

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
    // The first failure ends the import, but entities already committed stay: if the third of five
    // groups fails, the result is 2.
    if (!e) break;
    // The extent is brought up to date before the entity is displayed and committed.
    Obj3D_UpdateExtent(e);
    zor_display_entity(e);
    Obj3D_Commit(e);
    ++made;
  }
  return made;
}

}  // namespace zor::shell

using namespace zor::shell;

// Called back by the translator: op 0 starts the bar with value as a whole number, op 1 advances
// it and op 2 ends it. Only op 1 passes on the bar's own result; an unknown op is ignored with 1.
extern "C" int ImportProgress(int op, double value) {
  switch (op) {
    case 0:
      InitProgressBar(static_cast<int>(value));
      return 1;
    case 1:
      return ProgressBar(value);
    case 2:
      EndProgressBar();
      return 1;
    default:
      return 1;
  }
}

// Returns 0 for an unknown variant, the same value as for a cancelled or failed import.
extern "C" int M3D_Import(int variant) {
  switch (variant) {
    case 1:
      return import_iges();
    case 2:
      return import_dxf();
    case 3:
      return import_point_text_command();
    case 4:
      return import_part();
    default:
      return 0;
  }
}
