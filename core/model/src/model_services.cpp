// Stand-ins for the neighbours of the 3D model (see model_services.h).
#include "model/model_services.h"
#include "model/entity_extent.h"
#include "model/surface_eval.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "model/entity_data.h"

namespace zor::model {
namespace {

std::recursive_mutex& display_mutex() {
  static std::recursive_mutex m;
  return m;
}

std::atomic<int> g_last_error{0};
std::atomic<int> g_error_count{0};
std::atomic<int> g_fail_after{-1};

std::mutex& store_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, int>& int_params() {
  static std::map<std::string, int> m;
  return m;
}
std::map<std::string, double>& double_params() {
  static std::map<std::string, double> m;
  return m;
}
std::map<std::string, int>& registry_ints() {
  static std::map<std::string, int> m;
  return m;
}

int g_undo_enabled = 0;
int g_redo_enabled = 0;
MeshDeleter g_mesh_deleter = nullptr;
Lib2DEntries g_lib2d;

bool allocation_fails() {
  int left = g_fail_after.load();
  if (left < 0) return false;
  g_fail_after = left - 1;
  if (left == 0) return true;
  return false;
}

}  // namespace

void enter_display() { display_mutex().lock(); }
void leave_display() { display_mutex().unlock(); }

void error_message(int error) {
  g_last_error = error;
  ++g_error_count;
  std::fprintf(stderr, "zor3d: error %d\n", error);
}
void status_message(int) {}
int last_error() { return g_last_error; }
int error_count() { return g_error_count; }
void clear_errors() {
  g_last_error = 0;
  g_error_count = 0;
}

void* model_malloc(std::size_t size) { return allocation_fails() ? nullptr : std::malloc(size ? size : 1); }
void* model_calloc(std::size_t count, std::size_t size) {
  return allocation_fails() ? nullptr : std::calloc(count ? count : 1, size ? size : 1);
}
void* model_realloc(void* block, std::size_t size) {
  return allocation_fails() ? nullptr : std::realloc(block, size ? size : 1);
}
void model_free(void* block) { std::free(block); }
void fail_allocations_after(int count) { g_fail_after = count; }

int param_get_int(const char* name, int* value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  auto it = int_params().find(name);
  if (it == int_params().end()) return 0;
  *value = it->second;
  return 1;
}
int param_get_double(const char* name, double* value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  auto it = double_params().find(name);
  if (it == double_params().end()) return 0;
  *value = it->second;
  return 1;
}
int param_set_int(const char* name, int value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  int_params()[name] = value;
  return 1;
}
int param_set_double(const char* name, double value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  double_params()[name] = value;
  return 1;
}
int registry_read_int(const char* value_name, const char* subkey, int* value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  auto it = registry_ints().find(std::string(subkey ? subkey : "") + "|" + value_name);
  if (it == registry_ints().end()) return 0;
  *value = it->second;
  return 1;
}
int registry_write_int(const char* value_name, const char* subkey, int value) {
  std::lock_guard<std::mutex> lock(store_mutex());
  registry_ints()[std::string(subkey ? subkey : "") + "|" + value_name] = value;
  return 1;
}
void reset_services_store() {
  std::lock_guard<std::mutex> lock(store_mutex());
  int_params().clear();
  double_params().clear();
  registry_ints().clear();
}

int is_mode_2d() { return 0; }
void enable_undo(int on) { g_undo_enabled = on != 0; }
void enable_redo(int on) { g_redo_enabled = on != 0; }
int undo_enabled() { return g_undo_enabled; }
int redo_enabled() { return g_redo_enabled; }

void display_entity(Obj3D* e) {
  if (e) e->state |= kStateVisible;
}
void erase_entity(Obj3D* e) {
  if (e) e->state &= ~kStateVisible;
}
void erase_image(int) {}
void delete_display_list(Obj3D* e) {
  if (e) e->state &= ~kStateGlList;
}
void redraw_view() {}
void regenerate_view() {}
void init_progress(int) {}
int progress(double) { return 0; }
void close_progress() {}

// The entity's box comes from the evaluation layer (sampled curve points,
// curves on surfaces mapped into model space).
void update_extent(Obj3D* e) { Obj3D_UpdateExtent(e); }

void free_mesh(Obj3D* e) {
  if (!e || !e->mesh) return;
  if (g_mesh_deleter) g_mesh_deleter(e->mesh);
  e->mesh = nullptr;
}
void set_mesh_deleter(MeshDeleter deleter) { g_mesh_deleter = deleter; }
void drop_surface_cache(const void* surface_data) { surface_cache_forget(surface_data); }

int add_work_plane(Obj3D*) { return 1; }
void remove_work_plane(Obj3D*) {}

Lib2DEntries set_lib2d_entries(const Lib2DEntries& entries) {
  Lib2DEntries old = g_lib2d;
  g_lib2d = entries;
  return old;
}
const Lib2DEntries& lib2d() { return g_lib2d; }

}  // namespace zor::model
