// The enquiry table of an entity, and the integer prompts with a range.
#include <cmath>
#include <cstring>
#include <string>

#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_settings.h"
#include "model/model_services.h"
#include "shell/dialog_utils.h"
#include "shell/entity_commands.h"
#include "shell/entity_input.h"
#include "shell/param_dialogs.h"
#include "shell/table_dialog.h"
#include "platform/codepage.h"
#include "platform/ui_driver.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "base/text_extent.h"
#include "base/text_format.h"
#include "model/session.h"

using namespace zor::model;

namespace {

constexpr int kPromptAny = 9;
constexpr int kSurfaceKindNames = 424;
constexpr int kToolpathDialog = 151;
constexpr int kErrBelow = 312;
constexpr int kErrAbove = 311;
constexpr double kRadToDeg = 57.29577951308232;
constexpr int kKindArc = 2, kKindSpline = 3, kKindContour = 4, kKindText = 5, kKindDimension = 6;

double r(double v) { return RoundToTolerance(v); }

// The table text: message `message` formatted with the values.
std::string table(int message, ...) {
  // The format comes from the message text, so the compiler cannot check the arguments: their
  // order and types at a call must match the message number used there. Strings have to be passed
  // as plain character pointers.
  va_list args;
  va_start(args, message);
  std::string text = zor::shell::vformat(get_message(message), args);
  va_end(args);
  return text;
}

std::string plane_name(const Obj3D* e) {
  // An entity without a twin has no plane, and the table then shows an empty name. The name may
  // fill its array with no closing zero, hence the bounded length in the return below.
  const PlaneData* p = (e->type & kTypeHasTwin) ? PlaneOf(e->twin_plane) : nullptr;
  // Kept in the program's code page; the table is UTF-8.
  return p ? plat::cp1251_to_utf8(std::string_view(p->name, strnlen(p->name, sizeof p->name))) : std::string();
}

// Returns 0 when there is no twin or the 2D library offers no property function; 0 equals none of
// the kKind values, so the callers' comparisons simply fail.
int twin_kind(const Obj3D* e) {
  if (!(e->type & kTypeHasTwin) || !e->twin || !lib2d().get_property) return 0;
  return lib2d().get_property(e->twin, 3);
}

std::string curve_table(Obj3D* e) {
  // The ends of the curve are its points at parameters 0 and 1. They start as zeros, so a
  // coordinate the evaluator does not set is shown as 0.
  double s[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Obj3D_EvalPoint(e, 0, s, nullptr, nullptr);
  Obj3D_EvalPoint(e, 1, t, nullptr, nullptr);
  const double length = r(CurveLength(e));
  const std::string plane = plane_name(e);
  const CurveRecord* c = CurveOf(e);
  switch (e->type & kTypeBits) {
    case kTypeLine: {
      double d[3] = {0, 0, 0}, p[3];
      Obj3D_EvalPoint(e, 0, p, d, nullptr);
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // With unit length the components are the cosines of the angles to the axes: (3, 0, 4)
      // becomes (0.6, 0, 0.8), with angles of about 53.13, 90 and 36.87 degrees. A zero vector is
      // not divided and shows 90 degrees three times.
      if (n > 0) d[0] /= n, d[1] /= n, d[2] /= n;
      return table((e->type & kTypeHasTwin) ? 108 : 100, r(s[0]), r(s[1]), r(s[2]), r(t[0]), r(t[1]),
                            r(t[2]), length, d[0], d[1], d[2], std::acos(d[0]) * kRadToDeg,
                            std::acos(d[1]) * kRadToDeg, std::acos(d[2]) * kRadToDeg, e->level, plane.c_str());
    }
    case kTypeSpline: {
      int message = 98;
      if (e->type & kTypeHasTwin) {
        const int kind = twin_kind(e);
        message = kind == kKindArc ? 110 : kind == kKindSpline ? 109 : kind == kKindContour ? 121 : 0;
      }
      return table(message, r(s[0]), r(s[1]), r(s[2]), r(t[0]), r(t[1]), r(t[2]), length,
                            span_count(c), e->level, plane.c_str());
    }
    default: {
      // The chain's count goes before that of the curve record; with neither, the table shows 0.
      const int count = ChainOf(e) ? ChainOf(e)->count : (c ? c->count : 0);
      return table(99, r(s[0]), r(s[1]), r(s[2]), r(t[0]), r(t[1]), r(t[2]), length, count, e->level);
    }
  }
}

std::string surface_table(Obj3D* e) {
  // Must come before the extent is read, as lo and hi point into the entity itself.
  Obj3D_UpdateExtent(e);
  const double* lo = e->ext_min;
  const double* hi = e->ext_max;
  if (const ShellData* sh = ShellOf(e))
    return table(104, r(lo[0]), r(lo[1]), r(lo[2]), r(hi[0]), r(hi[1]), r(hi[2]), sh->count, e->level);
  const SurfaceData* s = SurfaceOf(e);
  char kind[kMessageSize] = "";
  const std::string names = get_message(kSurfaceKindNames);
  const auto lines = zor::shell::split_lines(names);
  // The kind is the index of a line in the message of names. Without surface data, or for a kind
  // that has no line, the name stays blank.
  if (s && s->kind >= 0 && static_cast<size_t>(s->kind) < lines.size()) {
    const std::string_view line = lines[s->kind];
    // A view need not end in a zero, so its length is given as the precision.
    std::snprintf(kind, sizeof kind, "%.*s", static_cast<int>(line.size()), line.data());
  }
  return table(97, kind, r(lo[0]), r(lo[1]), r(lo[2]), r(hi[0]), r(hi[1]), r(hi[2]), s ? s->u_range : 0.0,
                        s ? s->v_range : 0.0, e->level);
}

// The number dialog until the value lies in the range; the dialog's result.
int edit_in_range(int mode, int dialog, int* value, int min, int max) {
  // Mode 0 opens the dialog on the caller's number, other modes on 0.
  int v = mode == 0 ? *value : 0;
  for (;;) {
    const int result = zor_edit_params(0, dialog, &v);
    // Leaves *value as it was: the caller's number changes only when an entry in the range is
    // accepted.
    if (result < 1) return result;
    if (v < min) {
      zor_error_message(kErrBelow, static_cast<double>(min));
      // The dialog opens again on the bound that was crossed: with a range of 1 to 10, an entry of
      // 25 brings it back showing 10.
      v = min;
    } else if (v > max) {
      zor_error_message(kErrAbove, static_cast<double>(max));
      v = max;
    } else {
      *value = v;
      return result;
    }
  }
}

// Kept in the session between prompts: the last accepted number, offered again by the next prompt,
// and the choice between the two dialogs of AskToolpathNumber.
struct ToolpathNumber {
  int kept = 0;
  bool own_dialog = false;
};
ToolpathNumber& toolpath_number() { return zor::model::session().state<ToolpathNumber>(); }

}  // namespace

namespace zor::shell {
void set_toolpath_number_mode(bool on) { toolpath_number().own_dialog = on; }
}  // namespace zor::shell

namespace zor::shell {
std::string enquiry_text(Obj3D* e) {
  if (!e) return {};
  // Texts and dimensions are told by the kind of their twin, before the geometry tests, because
  // their tables hold just level and plane. An empty result at the end means that the entity has
  // no table.
  const int kind = twin_kind(e);
  const std::string plane = plane_name(e);
  if (kind == kKindText) return table(122, e->level, plane.c_str());
  if (kind == kKindDimension) return table(123, e->level, plane.c_str());
  if (const PointNode* p = PointOf(e))
    return table((e->type & kTypeHasTwin) ? 107 : 101, r(p->point.x), r(p->point.y), r(p->point.z),
                          e->level, plane.c_str());
  if (e->type & (kTypeLine | kTypeSpline | kTypePolyline | kTypeChain)) return curve_table(e);
  if (e->type & (kTypeSurface | kTypeShell)) return surface_table(e);
  return {};
}
}  // namespace zor::shell

extern "C" {

int EntityEnquiry_3D(Obj3D* e) {
  const std::string text = zor::shell::enquiry_text(e);
  if (text.empty()) return 0;
  // As with every table, the cells are noted for a script to see.
  plat::ui::record({plat::ui::ShownKind::Status, "enquiry", text, {}});
  return ZorShowBox(GethWnd(), text.c_str());
}

int EnquiryWithPick() {
  PickResult pick;
  // A pick that reports success but gives no entity is treated like a cancelled one.
  if (PickEntityWithDialog(kPromptAny, &pick) < 1 || !pick.entity) return 0;
  return EntityEnquiry_3D(pick.entity);
}

int EditIntInRange(int mode, int dialog, int* value, int min, int max) {
  return edit_in_range(mode, dialog, value, min, max);
}

int AskToolpathNumber(int max, int* flag) {
  ToolpathNumber& t = toolpath_number();
  // Both dialogs start from and update the same kept number, so changing the mode does not lose
  // it. The plain prompt does not touch *flag.
  if (t.own_dialog) return NewPathNumber(&t.kept, max, flag);
  return edit_in_range(0, kToolpathDialog, &t.kept, 0, max);
}

}  // extern "C"
