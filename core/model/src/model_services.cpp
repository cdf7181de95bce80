// The neighbours of the 3D model: the shell's display lock, messages and
// mode, the utility library's parameter store, the drawing and view
// layers; the 2D library and the person's answers are entries of the
// core's entry table, read through typed views.
#include "model/model_services.h"
#include "model/entity_extent.h"
#include "model/surface_eval.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/views.h"
#include "model/work_planes.h"
#include "model/selection.h"
#include "model/session.h"
#include "model/opengl_display.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "base/shell_calls.h"
#include "base/shell_state.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "utils/param_store.h"
#include "platform/fault_injection.h"

namespace zor::model {
namespace {

// The session's last error and error count, and what the undo and redo
// buttons show.
struct ServiceState {
  std::atomic<int> last_error{0};
  std::atomic<int> error_count{0};
  int undo_enabled = 0;
  int redo_enabled = 0;
  // How far the running computation has come, 0..1, never going back.
  std::atomic<double> progress_position{0.0};
};
ServiceState& services() { return zor::model::session().state<ServiceState>(); }
// A hook the mesh layer fills once when the library is loaded.
MeshDeleter g_mesh_deleter = nullptr;

bool allocation_fails() { return plat::fault::fails(plat::fault::Point::allocation); }

}  // namespace

// The model is changed under the shell's display lock, the one lock that
// the redraw thread and every command share.
void enter_display() { EnterDisplay(); }
void leave_display() { LeaveDisplay(); }

void error_message(int error) {
  services().last_error = error;
  ++services().error_count;
  zor_error_message(error);
}
void status_message(int id) { zor_message(id); }
int last_error() { return services().last_error; }
int error_count() { return services().error_count; }
void clear_errors() {
  services().last_error = 0;
  services().error_count = 0;
}

void* model_malloc(std::size_t size) { return allocation_fails() ? nullptr : std::malloc(size ? size : 1); }
void* model_calloc(std::size_t count, std::size_t size) {
  return allocation_fails() ? nullptr : std::calloc(count ? count : 1, size ? size : 1);
}
void* model_realloc(void* block, std::size_t size) {
  return allocation_fails() ? nullptr : std::realloc(block, size ? size : 1);
}
void model_free(void* block) { std::free(block); }

int param_get_int(const char* name, int* value) { return ZPRM_Get(name, ZPRM_INT, value); }
int param_get_double(const char* name, double* value) { return ZPRM_Get(name, ZPRM_DOUBLE, value); }
int param_set_int(const char* name, int value) { return ZPRM_Set(name, ZPRM_INT, value); }
int param_set_double(const char* name, double value) { return ZPRM_Set(name, ZPRM_DOUBLE, value); }
// Registry values lie under the program's key, in a subkey named with a
// leading backslash; integers are written as 4 binary bytes.
namespace {
std::string registry_key(const char* subkey) {
  return std::string("Software\\Zorva Team\\Zorva-3D\\Version 7.0") + (subkey ? subkey : "");
}
}  // namespace

int registry_read_int(const char* value_name, const char* subkey, int* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, registry_key(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int read = 0;
  DWORD size = sizeof read;
  LONG rc = RegQueryValueExA(key, value_name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || size != sizeof read) return 0;
  *value = read;
  return 1;
}

int registry_write_int(const char* value_name, const char* subkey, int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, registry_key(subkey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 0;
  LONG rc = RegSetValueExA(key, value_name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

void reset_services_store() { ZPRM_reset(); }

int is_mode_2d() { return IsMode2D() != 0 ? 1 : 0; }
void enable_undo(int on) {
  services().undo_enabled = on != 0;
  zor::base::enable_undo_button(on != 0);
}
void enable_redo(int on) {
  services().redo_enabled = on != 0;
  zor::base::enable_redo_button(on != 0);
}
int undo_enabled() { return services().undo_enabled; }
int redo_enabled() { return services().redo_enabled; }

void display_entity(Obj3D* e) { zor_display_entity(e); }
void erase_entity(Obj3D* e) {
  if (!e) return;
  DisplayLock lock;
  gks_erase_image(e->id);
  e->state &= ~kStateVisible;
}
void erase_image(int id) {
  DisplayLock lock;
  gks_erase_image(id);
}
void delete_display_list(Obj3D* e) {
  if (!e || !(e->state & kStateGlList)) return;
  if (!IsShadingOn()) {
    e->state &= ~kStateGlList;
    return;
  }
  DisplayLock lock;
  MakeGLCurrent(1);
  DeleteEntityDisplayList(e);
  MakeGLCurrent(0);
}
void redraw_view() { RedrawView(); }
void regenerate_view() { RegenerateView(); }
int current_view() { return GetCurrentView(); }
void view_window(int view, double window[4]) {
  ViewWindow w{0, 0, 0, 0};
  GetViewRecord(&w, view);
  window[0] = w.x1;
  window[1] = w.x2;
  window[2] = w.y1;
  window[3] = w.y2;
}
void view_rotate_point(const double p[3], double out[3]) {
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
  view_transform_point(&out[0], &out[1], &out[2]);
}
// The shaded display draws its own overlay; GDI takes the polyline.
void draw_view_polyline(const double* xy, int n, int opengl) {
  if (opengl || n < 1) return;
  DisplayLock lock;
  double* buf = scratch_buffer(2 * n);
  if (!buf) return;
  for (int i = 0; i < n; ++i) {
    buf[i] = xy[2 * i];
    buf[n + i] = xy[2 * i + 1];
  }
  gks_output[1](buf, buf + n, n);
}
namespace {
// A hook the shell fills once as it starts (its progress bar): calls up the
// layers, the same for every session.
std::atomic<const ProgressCalls*> g_progress_calls{nullptr};
}  // namespace
void set_progress_calls(const ProgressCalls* calls) { g_progress_calls = calls; }
void init_progress(int message) {
  services().progress_position = 0.0;
  if (const ProgressCalls* c = g_progress_calls.load(); c && c->open) c->open(message);
}
int progress(double fraction) {
  const double f = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
  std::atomic<double>& position = services().progress_position;
  if (f > position) position = f;
  if (const ProgressCalls* c = g_progress_calls.load(); c && c->report) return c->report(fraction);
  return 0;
}
void close_progress() {
  if (const ProgressCalls* c = g_progress_calls.load(); c && c->close) c->close();
}
double progress_position() { return services().progress_position; }

// The entity's box comes from the evaluation layer (sampled curve points,
// curves on surfaces mapped into model space).
void update_extent(Obj3D* e) { Obj3D_UpdateExtent(e); }

void free_mesh(Obj3D* e) {
  if (!e || !e->mesh) return;
  if (g_mesh_deleter) g_mesh_deleter(e->mesh);
  e->mesh = nullptr;
}
void set_mesh_deleter(MeshDeleter deleter) { g_mesh_deleter = deleter; }
namespace {
// A hook the display fills once when the library is loaded.
std::atomic<SurfaceDisplayBuilder> g_display_builder{nullptr};
}  // namespace
void set_surface_display_builder(SurfaceDisplayBuilder builder) { g_display_builder = builder; }
int build_surface_display(Obj3D* surface) {
  const SurfaceDisplayBuilder b = g_display_builder;
  return b ? b(surface) : 0;
}
void drop_surface_cache(const void* surface_data) { surface_cache_forget(surface_data); }

int add_work_plane(Obj3D* plane) { return AddWorkPlane(plane); }
void remove_work_plane(Obj3D* plane) { RemoveWorkPlane(plane); }


void deselect_group(EntListNode** group) {
  DeselectEntList(group);
  redraw_view();
}

void beep() { MessageBeep(0); }

void unanswered(const char* request) { plat::report(0, std::string("unanswered request: ") + request); }

namespace {

// Calls visit(export name, field) for every entry of the 2D library.
template <class Entries, class Visit>
void each_lib2d_entry(Entries& e, Visit visit) {
  visit("GetProperty2D", e.get_property);
  visit("SetProperty2D", e.set_property);
  visit("CreateEmptyDetail", e.create_empty_detail);
  visit("DeleteDetail", e.delete_detail);
  visit("DeleteObject2D", e.delete_object);
  visit("DetachObject2D", e.detach_object);
  visit("AttachObject2D", e.attach_object);
  visit("FreeObject2D", e.free_object);
  visit("GetEntNumber2D", e.count_levels);
  visit("SetObjectLevel2D", e.set_object_level);
  visit("LevelGetGroup", e.level_get_group);
  visit("copy_entities_level2D", e.copy_group_to_level);
  visit("set_entities_level2D", e.move_group_to_level);
  visit("LevelDeselectGroup", e.release_group);
  visit("WriteDetail", e.write_detail);
  visit("ReadDetail", e.read_detail);
}

// Calls visit(entry name, field) for every entry that answers for the person.
template <class Entries, class Visit>
void each_person_entry(Entries& e, Visit visit) {
  visit("LevelDialog", e.level_dialog);
  visit("EditText", e.edit_text);
  visit("ConfirmAlternative", e.confirm);
  visit("SelectGroup3D", e.select_group);
}

// Registers every field of a typed view under its name.
template <class View, class Each>
View register_view(const View& entries, Each each) {
  each(entries, [](const char* name, auto fn) { ZorRegisterEntry(name, reinterpret_cast<void*>(fn)); });
  return entries;
}

// The typed view of the entries as registered now, looked up again only
// after a registration (per thread).
template <class View, class Each>
const View& registered_view(Each each) {
  thread_local View view;
  thread_local unsigned seen = ~0u;
  if (const unsigned now = zor::shell::entry_generation(); now != seen) {
    seen = now;
    each(view, [](const char* name, auto& fn) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(zor::shell::find_entry(name));
    });
  }
  return view;
}

}  // namespace

Lib2DEntries set_lib2d_entries(const Lib2DEntries& entries) {
  Lib2DEntries old = lib2d();
  register_view(entries, [](auto& e, auto v) { each_lib2d_entry(e, v); });
  return old;
}
const Lib2DEntries& lib2d() {
  return registered_view<Lib2DEntries>([](auto& e, auto v) { each_lib2d_entry(e, v); });
}

PersonEntries set_person_entries(const PersonEntries& entries) {
  PersonEntries old = person();
  register_view(entries, [](auto& e, auto v) { each_person_entry(e, v); });
  return old;
}
const PersonEntries& person() {
  return registered_view<PersonEntries>([](auto& e, auto v) { each_person_entry(e, v); });
}

}  // namespace zor::model
