#pragma once
// What the 3D model needs from its neighbours: the display lock and the
// numbered messages of the shell, the parameter store and the registry of
// the utility library, the drawing and view layers, the work-plane list and
// the 2D library's entry points, gathered here so that the model's code
// names them in one place (model_services.cpp holds how each is reached).
#include <cstddef>
#include <cstdint>
#include <string>
#include "base/export.h"

struct Obj3D;
struct EntListNode;

namespace zor::model {

// ---- Display lock (re-entrant) ----
ZOR3D_API void enter_display();
ZOR3D_API void leave_display();

// Holds the display lock for a scope, every exit included.
class DisplayLock {
 public:
  DisplayLock() { enter_display(); }
  ~DisplayLock() { leave_display(); }
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;
};

// ---- Numbered messages ----
// Error n (text n + 20000). Every call is also counted, so callers and tests
// can see which errors an operation reported.
void error_message(int error);
void status_message(int id);
// Number of the last error shown (0 none) and how many were shown.
int last_error();
int error_count();
void clear_errors();

// ---- Memory ----
// The model's records and arrays are allocated through these, so that
// tests can simulate exhausted memory through plat::fault.
ZOR3D_API void* model_malloc(std::size_t size);
void* model_calloc(std::size_t count, std::size_t size);
void* model_realloc(void* block, std::size_t size);
void model_free(void* block);

// ---- Parameter store and registry ----
int param_get_int(const char* name, int* value);
int param_get_double(const char* name, double* value);
int param_set_int(const char* name, int value);
int param_set_double(const char* name, double value);
// A 4-byte registry value under a subkey ("\System"); 0 when absent.
int registry_read_int(const char* value_name, const char* subkey, int* value);
int registry_write_int(const char* value_name, const char* subkey, int value);
// Forget every parameter of the store (tests).
void reset_services_store();

// ---- Shell state ----
int is_mode_2d();
void enable_undo(int on);
void enable_redo(int on);
int undo_enabled();
int redo_enabled();

// ---- Drawing, views, progress ----
void display_entity(Obj3D* e);   // draws the entity's image
void erase_entity(Obj3D* e);     // erases its screen image (and hides it)
void erase_image(int id);        // drops the drawing layer's image of an id
void delete_display_list(Obj3D* e);
void redraw_view();
void regenerate_view();
void update_extent(Obj3D* e);    // recomputes the entity's box
// The current view (0 XY, 1 XZ, 2 YZ, 3 arbitrary) and its window
// {x1, x2, y1, y2}; the arbitrary view's rotation of a model point.
int current_view();
void view_window(int view, double window[4]);
void view_rotate_point(const double p[3], double out[3]);
// Draws a polyline of n (x, y) points in view coordinates: through GDI, or
// through OpenGL when shading is on.
void draw_view_polyline(const double* xy, int n, int opengl);
void init_progress(int title);
int progress(double fraction);   // nonzero: the user cancelled
void close_progress();
// Where the bar stands (0 .. 1): it only moves forward while it is open.
double progress_position();
// The bar the three calls above show: the shell's progress window once the
// main window runs (tests put a recorder here); none: only the position.
struct ProgressCalls {
  void (*open)(int message);
  int (*report)(double fraction);  // nonzero: the user cancelled
  void (*close)();
};
void set_progress_calls(const ProgressCalls* calls);

// ---- Surfaces and shells ----
// Frees a surface's or shell's display mesh through the deleter the mesh
// layer registers (none: the mesh is only forgotten).
void free_mesh(Obj3D* e);
using MeshDeleter = void (*)(void* mesh);
void set_mesh_deleter(MeshDeleter deleter);
// Forget a surface data block the surface evaluator keeps cached.
void drop_surface_cache(const void* surface_data);
// Computes a surface's display lines (the modelling layer registers the
// builder when it loads). 0 when it failed or no builder is registered.
using SurfaceDisplayBuilder = int (*)(Obj3D* surface);
void set_surface_display_builder(SurfaceDisplayBuilder builder);
int build_surface_display(Obj3D* surface);

// ---- Person's answers (dialogs and picks) ----
// The typed view of the entries, in the core's entry table, that answer for
// the person: the level dialogs, the comment editor, the confirmation
// question and the group pick of the 3D mode (names in model_services.cpp).
// Without a registered entry the dialogs are answered by the UI driver;
// a group pick nobody registered is reported (unanswered) and taken as
// cancelled, never waited for.
class LevelDialog;
struct PersonEntries {
  // Runs a level dialog ("LEVELS" or "LEVELGET") on the given state: the
  // person's clicks and buttons; returns what the dialog closed with.
  int (*level_dialog)(LevelDialog& dialog) = nullptr;
  // Edits text (buffer of size bytes) in a parameter dialog of the template
  // message; 1 confirmed, 0 cancelled.
  int (*edit_text)(int template_message, char* buffer, int size) = nullptr;
  // A confirmation with one alternative under the title message: 1 yes,
  // 0 no, -1 cancel.
  int (*confirm)(int title_message) = nullptr;
  // Picks a group of entities with the prompt, the pick types offered and
  // the element classes (0xFFFF all) into *group (nodes at the head);
  // returns the input status (1 picked, -5 take back, anything else ends).
  int (*select_group)(int prompt, int pick_mask, int element_mask, EntListNode** group) = nullptr;
};
// Registers every field under its name (a null field removes the entry);
// returns the previous view.
PersonEntries set_person_entries(const PersonEntries& entries);
// Reports a request nobody answers to the report sink.
void unanswered(const char* request);
// The entries as registered now.
const PersonEntries& person();
// Un-highlights and redraws a picked group and frees its nodes.
void deselect_group(EntListNode** group);
void beep();

// ---- Work planes ----
int add_work_plane(Obj3D* plane);
void remove_work_plane(Obj3D* plane);

// ---- The 2D library ----
// The typed view of the 2D library's entries in the core's entry table
// (base/entry_table.h), which zor2d fills under the export names listed
// in model_services.cpp when the host loads it; a null field is an entry
// nobody registered.
// Property 2: visibility; property 3: the object's kind (5 text, 6 dimension).
struct Lib2DEntries {
  int (*get_property)(void* object, int property) = nullptr;
  void (*set_property)(void* object, int property, int value) = nullptr;
  void* (*create_empty_detail)() = nullptr;
  void (*delete_detail)(void* detail) = nullptr;
  int (*delete_object)(void* detail, void* object) = nullptr;
  // Take an object out of its detail without freeing it, put it back, and
  // free one that was taken out: the undo journal keeps the 2D twin of a
  // removed entity this way, so that undo restores both.
  int (*detach_object)(void* detail, void* object) = nullptr;
  int (*attach_object)(void* detail, void* object) = nullptr;
  void (*free_object)(void* object) = nullptr;
  // Counts the 2D objects per level into counts[0..max_level].
  void (*count_levels)(int* counts, int max_level) = nullptr;
  // Puts a 2D object on a level.
  void (*set_object_level)(void* object, int level) = nullptr;
  // The 2D mode's group pick and its move or copy to a level: the group
  // (null when none was picked), then copy (mode 4) or move (mode 3).
  void* (*level_get_group)(int prompt) = nullptr;
  void (*copy_group_to_level)(void* group, int level) = nullptr;
  void (*move_group_to_level)(void* group, int level) = nullptr;
  void (*release_group)(void* group) = nullptr;
  // The detail's records inside a plane's record of the model file, written
  // through Writef and read through Readf: 1 done, 0 failed. Without them a
  // plane's record carries no 2D records.
  // Reading also sets the detail's plane position from the plane's frame.
  int (*write_detail)(void* detail) = nullptr;
  int (*read_detail)(void* detail, Obj3D* plane) = nullptr;
};
// Registers every field under its export name (a null field removes the
// entry); returns the previous view. Tests stand in for the library so.
Lib2DEntries set_lib2d_entries(const Lib2DEntries& entries);
// The entries as registered now.
const Lib2DEntries& lib2d();

}  // namespace zor::model
