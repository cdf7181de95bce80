// Entering and leaving the 2D mode: the core hands the detail of a work
// plane to the library with Begin_2D and takes it back with End_2D. The
// grid and the tolerance travel with the detail: the 2D mode starts from
// the core's and gives its own back.
#include "lib2d/mode2d.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "contour/offset.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/param2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/views.h"
#include "shell/file_dialogs.h"
#include "shell/main_menu.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kTempPointColour = 15;
constexpr int kReadingDetail = 129;
constexpr int kPure2D = 2;

Mode2DState& state() {
  return session_context2d().parts.get<Mode2DState>();
}

bool window_holds_area(const double w[4]) { return std::fabs(w[2]) > kTiny && std::fabs(w[3]) > kTiny; }

// The detail's window is what the view shows (a detail that never had one
// keeps the view's first window).
void show_detail_window(Detail* d) {
  if (!d || !window_holds_area(d->window)) return;
  std::memcpy(settings2d().window, d->window, sizeof d->window);
  SetWorldWindow2D(d->window[0], d->window[1], d->window[2], d->window[3]);
}

void keep_view_window(Detail* d) {
  const View2D& v = view2d();
  const double w[4] = {v.xmin, v.ymin, v.width, v.height};
  if (!window_holds_area(w)) return;
  std::memcpy(settings2d().window, w, sizeof w);
  if (d) std::memcpy(d->window, w, sizeof w);
}

// The pure 2D mode opens the default detail file once, the first time.
bool read_default_detail(Detail* d) {
  Mode2DState& s = state();
  std::string path = s.default_detail;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (!ec) path = full.string();
  new_detail(d);
  message2d(kReadingDetail);
  const bool read = read_detail(d, path.c_str(), 0) != nullptr;
  message2d(0);
  if (read) {
    std::memcpy(d->window, settings2d().window, sizeof d->window);
    DoZorvaCaption(path.c_str(), d->name);
    PushLastFileMenu(path.c_str());
  }
  set_detail_changed(0);
  s.first_entry_done = true;
  return read;
}

// The core's grid and tolerance become the 2D mode's.
void take_core_settings() {
  double dx = 0, dy = 0, sens = 0, tolerance = 0;
  int on = 0;
  GetGridParams(&dx, &dy, &sens, &on);
  ZorGetTolerance(&tolerance);
  if (tolerance > 0) set_Zor_epsilon_2d(tolerance);
  if (dx > kTiny && dy > kTiny) zor_set_grid_param(dx, dy, sens, on);
}

}  // namespace

Mode2DState& mode2d_state() { return state(); }
void reset_mode2d_state() { state() = Mode2DState{}; }

extern "C" void InitPath2D() {
  Mode2DState& s = state();
  s.program_folder = ZorGetExePath();
  const size_t slash = s.program_folder.find_last_of("/\\");
  s.program_folder = slash == std::string::npos ? std::string() : s.program_folder.substr(0, slash + 1);
  std::string path = ZorGetPath();
  if (path.empty()) path = "unknown";
  const size_t dot = path.find_last_of('.');
  const size_t last_slash = path.find_last_of("/\\");
  if (dot != std::string::npos && (last_slash == std::string::npos || dot > last_slash)) path.resize(dot);
  s.default_detail = path + ".det";
  // Shown toolpaths are named after the detail (<detail>.<n>), as the
  // core's toolpath store names them after the model.
  SetDetailPath2D(s.default_detail.c_str());
}

extern "C" int Begin_2D(void* detail, Obj3D* plane) {
  auto* d = static_cast<Detail*>(detail);
  const bool pure = IsMode2D() == kPure2D;
  {
    zor::model::DisplayLock lock;
    set_current_detail(d);
    if (!pure) zor2d::take_core_plane_frame(plane, d);
    // The drawing is edited in its own context, with the settings its
    // records were read or last written with (the core's grid and tolerance
    // still come in below).
    set_edited_detail(d);
    apply_kept_drawing_settings(d);
  }
  InitPath2D();
  zor::shell::call_if_registered("Read_UP_param", state().default_detail.c_str());
  double kx = 0, ky = 0;
  gs_reset(&kx, &ky);
  TakeGraphicWindowRect2D();
  InitView2D();
  zor_set_grid_param(10.0, 10.0, 0.5, 0);
  ShowTempPoints2D(kTempPointColour);
  GetParam2dfromIni();
  bool opened = false;
  if (!pure || state().first_entry_done)
    take_core_settings();
  else if (d)
    opened = read_default_detail(d);
  const double tolerance = get_Zor_epsilon_2d();
  set_engine_tolerances_2d(tolerance, 5 * tolerance);
  SetOffsetAlgorithm(1);
  show_detail_window(d);
  // A drawing opened with the program is shown whole; the new window is
  // no change of the drawing.
  if (opened) {
    AutoScale2D();
    set_detail_changed(0);
  }
  state().active = true;
  RedrawDetail();
  return 1;
}

extern "C" void End_2D(Obj3D* plane) {
  double dx = 0, dy = 0, sens = 0;
  const int on = GetGrid2D(&dx, &dy, &sens);
  SetGridParams(dx, dy, sens, on);
  ZorSetTolerance(get_Zor_epsilon_2d());
  ClearMarkPoints2D();
  state().active = false;
  Undo_freeJournal();
  Detail* d = current_detail();
  if (d) purge_deleted_entities(d);
  // The drawing goes back to the model as the twins of its objects. Twins
  // belong to a plane: the core drops them with it and deletes their
  // objects through its detail. Without a plane no one would drop them
  // when the detail's objects go, so none are made.
  zor2d::take_core_plane_frame(plane, nullptr);
  if (d && plane) zor2d::convert_detail_to_core(d, plane);
  zor::model::DisplayLock lock;
  keep_view_window(d);
  ResetDrawTools2D();
  keep_drawing_settings(d);
  if (IsMode2D() != kPure2D) {
    set_current_detail(nullptr);
    set_edited_detail(nullptr);
  }
}

extern "C" void Zor2DRegisterModeEntries() {
  ZorRegisterEntry("InitPath2D", reinterpret_cast<void*>(&InitPath2D));
  ZorRegisterEntry("Begin_2D", reinterpret_cast<void*>(&Begin_2D));
  ZorRegisterEntry("End_2D", reinterpret_cast<void*>(&End_2D));
}
