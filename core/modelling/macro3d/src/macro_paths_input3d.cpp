// Built-ins that reach the model's toolpath files and ask the person for
// numbers, points and entities. A cancelled input (Esc) stops the run
// without a word; a refused one (nothing given) is reported in the status.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "modelling/modelling_input.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_store.h"
#include "utils/file_utils.h"

using namespace zor::macro3d;

namespace {

constexpr size_t kPathSize = 260;
constexpr int kPromptShowPath = 260, kPromptPoint = 144, kPromptGroup = 9, kOwnPrompt = 425;
constexpr int kIntTemplates[] = {522, 151, 163, 384};
constexpr int kRealTemplates[] = {145, 148, 156, 286, 173};
constexpr int kPickPrompts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 535, 19, 394};
constexpr int kAllPickTypes = 0xFFFF;

// The path of toolpath n as scripts see it: the model's path with the
// number, left-aligned in three characters, as its extension.
std::string padded_path(int n) {
  char extension[16];
  std::snprintf(extension, sizeof extension, "%-3d", n);
  return ReplacePathParts(ZorGetPath(), nullptr, extension);
}

// The file of toolpath n as the toolpath store names it; the run stops
// when there is none.
std::string existing_path(int n) {
  if (n < 1) ErrMes(kCancelled);
  char path[kPathSize] = {};
  MakeToolpathPath(path, n);
  if (!FileExists(path)) ErrMes(kCancelled);
  return path;
}

template <class Fn>
Fn* shell_entry(const char* name) {
  auto f = zor::shell::entry<Fn>(name);
  if (!f) unavailable(name);
  return f;
}

// The parameter dialog of one field built from the template: 1 OK, 0
// Cancel; Esc stops the run.
template <class T>
int edit_value(int template_message, int mode, T* value) {
  auto edit = shell_entry<int(int, int, ...)>("zor_edit_params");
  const int answer = edit(mode == 0 ? 0 : 1, template_message, value);
  if (answer < 0) ErrMes(kCancelled);
  return answer > 0 ? 1 : 0;
}

// One entity of the mask with the prompt (an own text when prompt is 0).
void pick_one(void** a, int prompt, const char* own) {
  if (own) {
    zor_make_message_tmp(kOwnPrompt, own);
    prompt = -1;
  }
  auto pick = shell_entry<int(int, int, PickResult*)>("PickEntity");
  PickResult r;
  const int status = pick(prompt, int_at(a, 1), &r);
  if (status < 0) ErrMes(kCancelled);
  if (status == 0 || !r.entity) {
    int_at(a, 5) = 1;
    return;
  }
  at(a, 2).h = r.entity;
  real_at(a, 3) = r.point[0], real_at(a, 4) = r.point[1];
  int_at(a, 5) = 0;
}

// A group of the mask's types through the 3D group pick, released again.
void pick_group(void** a, int prompt, const char* own) {
  if (own) {
    zor_make_message_tmp(kOwnPrompt, own);
    prompt = -1;
  }
  auto select = shell_entry<int(int, int, int, EntListNode**)>("SelectGroup3D");
  EntListNode* list = nullptr;
  const int status = select(prompt, kAllPickTypes, element_bits(int_at(a, 1)), &list);
  if (status < 0) ErrMes(kCancelled);
  if (status == 0 || !list) {
    EntList_Free(&list);
    int_at(a, 4) = 1;
    return;
  }
  // Releasing the selection frees its nodes, so the handles are stored first.
  struct Release {
    EntListNode* list;
    ~Release() {
      if (auto deselect = zor::shell::entry<int(EntListNode*)>("DeselectGroup3D"))
        deselect(list);
      else
        EntList_Free(&list);
    }
  } release{list};
  store_list(a, 2, 3, list, false, true);
  int_at(a, 4) = 0;
}

}  // namespace

ZSL3D_FN(get_path) {
  char path[kPathSize] = {};
  const int n = zor_get_toolpath_number(path);
  if (n < 1) ErrMes(kCancelled);
  int_at(a, 0) = n;
  return 1;
}

ZSL3D_FN(init_path) {
  char path[kPathSize] = {};
  const int n = zor_init_path_name(path);
  if (n < 1) ErrMes(kCancelled);
  set_text(a, 0, path);
  int_at(a, 1) = n;
  return 1;
}

ZSL3D_FN(path_filename) {
  const int n = int_at(a, 0);
  if (n < 1) ErrMes(kCancelled);
  set_text(a, 1, padded_path(n).c_str());
  return 1;
}

ZSL3D_FN(show_path) {
  ConfirmToolpathEx(existing_path(int_at(a, 0)).c_str(), 0, kPromptShowPath);
  return 1;
}

// The dynamic playback belongs to the shell, which registers it.
ZSL3D_FN(show_path_dinamic) {
  const std::string path = existing_path(int_at(a, 0));
  auto play = shell_entry<int(const char*, int)>("PlayToolpath");
  play(path.c_str(), kPromptShowPath);
  return 1;
}

ZSL3D_FN(input_int) {
  const int kind = needed_range(int_at(a, 0), 1, 4), mode = needed_range(int_at(a, 1), 0, 1);
  int value = mode == 0 ? int_at(a, 2) : 0;
  const int ok = edit_value(kIntTemplates[kind - 1], mode, &value);
  if (ok) int_at(a, 2) = value;
  int_at(a, 3) = ok ? 0 : 1;
  return 1;
}

ZSL3D_FN(input_real) {
  const int kind = needed_range(int_at(a, 0), 1, 5), mode = needed_range(int_at(a, 1), 0, 1);
  double value = mode == 0 ? real_at(a, 2) : 0.0;
  const int ok = edit_value(kRealTemplates[kind - 1], mode, &value);
  if (ok) real_at(a, 2) = value;
  int_at(a, 3) = ok ? 0 : 1;
  return 1;
}

ZSL3D_FN(input_point) {
  double p[3] = {};
  const int status = zor::modelling::request_point(kPromptPoint, p);
  if (status < 0) ErrMes(kCancelled);
  if (status == 0) {
    int_at(a, 3) = 1;
    return 1;
  }
  for (int i = 0; i < 3; ++i) real_at(a, i) = p[i];
  int_at(a, 3) = 0;
  return 1;
}

ZSL3D_FN(get_object) {
  pick_one(a, kPickPrompts[needed_range(int_at(a, 0), 1, 12) - 1], nullptr);
  return 1;
}

ZSL3D_FN(get_obj) {
  pick_one(a, 0, text_at(a, 0) ? text_at(a, 0) : "");
  return 1;
}

// The selection's entities are stored as they are; nothing stays marked.
ZSL3D_FN(get_object_n) {
  EntListNode* list = nullptr;
  const int status = zor::modelling::select_group(kPromptGroup, element_bits(int_at(a, 0)), &list);
  if (status < 0) ErrMes(kCancelled);
  if (status == 0 || !list) {
    int_at(a, 3) = 1;
    return 1;
  }
  store_list(a, 1, 2, list, false);
  int_at(a, 3) = 0;
  return 1;
}

ZSL3D_FN(get_object_s) {
  pick_group(a, kPickPrompts[needed_range(int_at(a, 0), 1, 12) - 1], nullptr);
  return 1;
}

ZSL3D_FN(get_obj_s) {
  pick_group(a, 0, text_at(a, 0) ? text_at(a, 0) : "");
  return 1;
}
