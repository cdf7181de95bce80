// The call table of the 3D core and its registration before every script
// run: the interpreter forgets its rows at the end of each run, so each
// run registers afresh the core's rows, the script dialogs' rows, the
// spline fitter's row, the type and view constants and the callbacks.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "macro_rows3d.h"
#include "model/entity_extent.h"
#include "model/model_services.h"
#include "model/views.h"
#include "modelling/macro3d.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/ui_driver.h"
#include "zsl/messages.h"
#include "zsldlg/zsldlg.h"

namespace zor::macro3d {
namespace {

constexpr COLORREF kTextColour = RGB(252, 252, 252);

#define ZSL3D_ROW(name, signature, fn) {name, signature, &zsl3d_##fn},
const ZslCallEntry kCallTable[] = {ZSL3D_ROWS(ZSL3D_ROW)};
#undef ZSL3D_ROW

void add_constants() {
  AddConstant("PNT#", 1);
  AddConstant("LIN#", 8);
  AddConstant("PLG#", 16);
  AddConstant("SPL#", 2);
  AddConstant("SRF#", 4);
  AddConstant("SHL#", 128);
  AddConstant("ALL#", 223);
  AddConstant("V_XY#", 0);
  AddConstant("V_XZ#", 1);
  AddConstant("V_YZ#", 2);
  AddConstant("V_ISO#", 3);
}

}  // namespace

const ZslCallEntry* call_rows(int* count) {
  *count = static_cast<int>(sizeof kCallTable / sizeof kCallTable[0]);
  return kCallTable;
}

const char* needed_text(void** a, int k) {
  const char* s = text_at(a, k);
  if (!s) ErrMes(kNullEntity);
  return s;
}

Obj3D* needed_entity(void** a, int k, uint32_t mask, const char* names) {
  Obj3D* e = entity_at(a, k);
  if (!e) ErrMes(kNullEntity);
  if ((e->type & kTypeBits & mask) == 0) ErrMes(kWrongType, names);
  return e;
}

void set_text(void** a, int k, const char* text) {
  char* s = StrReset(at(a, k).s, text ? text : "");
  if (!s) ErrMes(kNoMemory);
  at(a, k).s = s;
}

void put_reals(ZslArray* array, const double* values, int n, int stride) {
  if (array->count < n) SetArraySize(array, n, ZSL_REAL);
  for (int i = 0; i < n; ++i) array->elements[i].v.r = values[i * stride];
}

int needed_range(int value, int low, int high) {
  if (value < low || value > high) ErrMes(kRange);
  return value;
}

Obj3D* commit_entity(Obj3D* e, bool shown) {
  if (!e) return nullptr;
  Obj3D_UpdateExtent(e);
  Obj3D_Commit(e);
  if (shown) zor_display_entity(e);
  return e;
}

Obj3D* commit_or_stop(Obj3D* e, bool shown) {
  if (!e) ErrMes(kCancelled);
  return commit_entity(e, shown);
}

void store_list(void** a, int array_k, int count_k, EntListNode* list, bool commit, bool keep_nodes) {
  // The nodes go back to the heap on every way out, a stopped run as well.
  struct Nodes {
    EntListNode* head;
    ~Nodes() { EntList_Free(&head); }
  } nodes{keep_nodes ? nullptr : list};
  const int n = EntList_Count(list);
  ZslArray* array = array_at(a, array_k);
  if (array->count < n) SetArraySize(array, n, ZSL_HANDLE);
  int i = 0;
  for (EntListNode* node = list; node; node = node->next, ++i) {
    if (commit) commit_entity(node->entity);
    array->elements[i].v.h = node->entity;
  }
  int_at(a, count_k) = n;
}

int element_bits(int type_mask) {
  int bits = 0;
  if (type_mask & kTypePoint) bits |= 1;
  if (type_mask & (kTypeLine | kTypePolyline)) bits |= 2;
  if (type_mask & kTypeSpline) bits |= 4;
  if (type_mask & kTypeSurface) bits |= 8;
  if (type_mask & kTypeShell) bits |= 16;
  return bits;
}

void unavailable(const char* what) {
  zor::shell::command_unavailable(what);
  ErrMes(kCancelled);
}

}  // namespace zor::macro3d

extern "C" {

void RegisterZslFunctions() {
  using namespace zor::macro3d;
  ZSL_SetErrorHandler(&ScriptErrorHandler);
  ZSL_ClearCallTable();
  int count = 0;
  const ZslCallEntry* rows = call_rows(&count);
  ZSL_AddCallTable(rows, count);
  RegisterDlgFunc(GethWndGW());
  // The spline fitter links the core, so the core reaches it by name.
  zor::shell::call_if_registered("RegisterSplfit");
  add_constants();
  ZSL_SetBreakFxn(&zor_esc_hit);
  ZSL_SetPrintString(&PrintStringPos);
  ZSL_SetStringEditor(&ScriptTextInput);
  // Every run starts with no controls and identifiers counted from 10.
  ResetScriptDialog();
}

}  // extern "C"

// The script menu sits above the core and asks for the built-ins by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("RegisterZslFunctions", reinterpret_cast<void*>(&RegisterZslFunctions)), true);

extern "C" {

char* GetTypeString(const Obj3D* entity, char* buffer) {
  static const struct {
    uint32_t bit;
    const char* name;
  } kNames[] = {{kTypePoint, "POINT"},     {kTypeLine, "LINE"},       {kTypePolyline, "POLYGON"},
                {kTypeSpline, "SPLINE"},   {kTypeSurface, "SURFACE"}, {kTypeShell, "SHELL"}};
  for (const auto& n : kNames) {
    if (entity->type & n.bit) {
      std::strcpy(buffer, n.name);
      break;
    }
  }
  if (entity->type & kTypeOnSurface) std::strcat(buffer, " ON SURFACE");
  if (entity->type & kTypeTrimmed) std::strcat(buffer, " TRIMMED");
  return buffer;
}

int PrintStringPos(int row, int column, const char* text) {
  int char_width = 0, line_height = 0, width = 0, height = 0;
  zor_get_char_met(&char_width, &line_height);
  GetGWSize(&width, &height);
  const int x = column * char_width, y = row * line_height;
  // A script's output is what its run shows: the driver's log keeps it too.
  if (text) plat::ui::record({plat::ui::ShownKind::Status, "script", text, {}});
  if (HDC dc = GethDC(); dc && text) {
    const COLORREF old_text = SetTextColor(dc, zor::macro3d::kTextColour);
    const COLORREF old_back = SetBkColor(dc, RGB(0, 0, 0));
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
  }
  return y >= height ? 1 : 0;
}

}  // extern "C"
