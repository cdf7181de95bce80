// The functions through which a script asks the person: numbers in a
// one-field dialog, points, file names, one object or a selection, the
// confirmation of an object, and the toolpaths of the current detail. An
// Esc (a negative answer) stops the run without a word.
#include <cstring>
#include <string>

#include "base/messages.h"
#include "lib2d/input2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/select2d.h"
#include "lib2d/undo2d.h"
#include "macro_args2d.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "toolpath/toolpath_store.h"
#include "lib2d/messages2d.h"

using namespace zor2d::macro;

namespace {

constexpr int kPointPrompt = 144;
constexpr int kTextPrompt = 21000;  // "%s": the script's own text
constexpr int kSelectPrompt = 466;

// The script's text as the prepared prompt.
int text_prompt(const char* text) { return make_message_tmp2d(kTextPrompt, text ? text : ""); }

// The prompt of index 1..12 of the picking rows; error 312 outside.
int indexed_prompt(int index) {
  static const int kPrompts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 535, 19, 394};
  if (index < 1 || index > 12) ErrMes(kRange);
  return kPrompts[index - 1];
}

// One number in a one-field dialog of the template the index names.
template <typename T>
int edit_value(void** a, const int* templates, int count) {
  const int index = int_at(a, 0), mode = int_at(a, 1);
  if (index < 1 || index > count || mode < 0 || mode > 1) ErrMes(kRange);
  T value = *reinterpret_cast<T*>(&at(a, 2));
  const int r = edit_params2d(mode, templates[index - 1], &value);
  if (r < 0) ErrMes(kCancelled);
  if (r > 0) *reinterpret_cast<T*>(&at(a, 2)) = value;
  int_at(a, 3) = r > 0 ? 0 : 1;
  return 1;
}

int point_input(void** a, int prompt, int first) {
  double x = 0, y = 0;
  const int r = pick_point(prompt, &x, &y);
  if (r < 0) ErrMes(kCancelled);
  if (r == 0) {
    int_at(a, first + 2) = 1;
    return 1;
  }
  real_at(a, first) = x, real_at(a, first + 1) = y;
  int_at(a, first + 2) = 0;
  return 1;
}

// One object picked into a new record. The record is made after the pick,
// so a cancelled pick leaves nothing behind.
int pick_one(void** a, int prompt) {
  ObjectRef2D picked{};
  const int r = PickObject2D(prompt, int_at(a, 1), &picked);
  if (r < 0) ErrMes(kCancelled);
  if (r == 0 || !picked.object) {
    int_at(a, 6) = 1;
    return 1;
  }
  ObjectRef2D* ref = new_ref(picked.kind, picked.object);
  *ref = picked;
  ref_at(a, 2) = ref;
  real_at(a, 3) = picked.x, real_at(a, 4) = picked.y, real_at(a, 5) = picked.t;
  int_at(a, 6) = 0;
  return 1;
}

// A selection into new records, one per object in selection order; the
// selection released afterwards. Arguments from `first`: array, count,
// status.
int pick_many(void** a, int prompt, int kinds, int first) {
  ObjectList2D* list = nullptr;
  const int r = SelectObjects2D(prompt, kinds, &list);
  if (r < 0 && !list) ErrMes(kCancelled);
  int n = 0;
  for (const ObjectList2D* p = list; p; p = p->next) n += p->ref ? 1 : 0;
  if (!n) {
    FreeSelection2D(&list);
    int_at(a, first + 2) = 1;
    return 1;
  }
  ZslArray* handles = array_at(a, first);
  ensure_size(handles, n, ZSL_HANDLE);
  int k = 0;
  for (const ObjectList2D* p = list; p; p = p->next) {
    if (!p->ref) continue;
    ObjectRef2D* ref = new_ref(p->ref->kind, p->ref->object);
    *ref = *p->ref;
    handles->elements[k] = ZslValue{ZSL_HANDLE, {}};
    handles->elements[k].v.h = ref;
    ++k;
  }
  FreeSelection2D(&list);
  int_at(a, first + 1) = n;
  int_at(a, first + 2) = 0;
  return 1;
}

int new_path(void** a, int number_arg, int path_arg) {
  char path[260] = "";
  const int n = zor_init_path_name(path);
  if (n < 1) ErrMes(kCancelled);
  if (path_arg >= 0) set_text(a, path_arg, path);
  int_at(a, number_arg) = n;
  return 1;
}

}  // namespace

ZOR2D_MACRO_FN(input_int) {
  static const int kTemplates[] = {522, 151, 163, 384};
  return edit_value<int>(a, kTemplates, 4);
}

ZOR2D_MACRO_FN(input_real) {
  static const int kTemplates[] = {145, 148, 156, 286, 173};
  return edit_value<double>(a, kTemplates, 5);
}

ZOR2D_MACRO_FN(input_point) { return point_input(a, kPointPrompt, 0); }
ZOR2D_MACRO_FN(get_point_mes) { return point_input(a, text_prompt(text_at(a, 0)), 1); }

ZOR2D_MACRO_FN(get_filename) {
  char name[260] = "";
  if (const char* given = text_at(a, 0)) std::strncpy(name, given, sizeof name - 1);
  const char* filter = text_at(a, 1) ? text_at(a, 1) : "*.*";
  const int chosen = int_at(a, 2) ? FileSaveDlg_ZSL3D(name, filter) : FileOpenDlg_ZSL3D(name, filter);
  if (chosen > 0) set_text(a, 0, name);
  int_at(a, 4) = chosen > 0 ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(get_object) { return pick_one(a, indexed_prompt(int_at(a, 0))); }
ZOR2D_MACRO_FN(get_obj) { return pick_one(a, text_prompt(text_at(a, 0))); }
ZOR2D_MACRO_FN(get_object_s) { return pick_many(a, indexed_prompt(int_at(a, 0)), int_at(a, 1), 2); }
ZOR2D_MACRO_FN(get_obj_s) { return pick_many(a, text_prompt(text_at(a, 0)), int_at(a, 1), 2); }
ZOR2D_MACRO_FN(get_object_n) { return pick_many(a, kSelectPrompt, int_at(a, 0), 1); }

ZOR2D_MACRO_FN(confirm) {
  ObjectRef2D* r = ref_at(a, 0);
  if (!r || !r->object) return 0;
  int_at(a, 1) = zor_confirm_object(r);
  return 1;
}

ZOR2D_MACRO_FN(get_path) {
  char path[260] = "";
  const int n = zor_get_toolpath_number(path);
  if (n < 1) ErrMes(kCancelled);
  int_at(a, 0) = n;
  return 1;
}

ZOR2D_MACRO_FN(init_new_path) { return new_path(a, 0, -1); }
ZOR2D_MACRO_FN(init_path) { return new_path(a, 1, 0); }
