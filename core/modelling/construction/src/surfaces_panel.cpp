// The surfaces panel's own operations: the wireframe settings, ruled,
// revolved and extruded surfaces from picked curves, offset copies of a
// surface and the re-sampling of wireframes. The panel's handler finds them
// in the entry table by name.
#include <cmath>

#include "base/entry_table.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/transform_list.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/curve_as_spline.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/net_surface_command.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kSelCurves = kSelLines | kSelSplines;
constexpr double kDegree = 0.017453292519943295;

// Values offered again on the next run of an operation.
struct PanelValues {
  double extrusion_length = 10.0;
  double revolution_angle = 360.0;
  double offset_step = 10.0;
  int offset_count = 1;
};
PanelValues& values() {
  static PanelValues v;
  return v;
}

// The wireframe settings under their parameter keys, in the order of the
// dialog's fields 3001..3004.
const char* const kCountKeys[4] = {"Sys/Main/NU_Lines", "Sys/Main/NV_Lines", "Sys/Main/NU_Points",
                                   "Sys/Main/NV_Points"};

void store_counts(const IsoLineCounts& c) {
  param_set_int(kCountKeys[0], c.u_lines);
  param_set_int(kCountKeys[1], c.v_lines);
  param_set_int(kCountKeys[2], c.u_points);
  param_set_int(kCountKeys[3], c.v_points);
}

// The spline a surface is built on, in the colour of the next surface and
// drawn; the user's curve stays as it is.
Obj3D* prepare(Obj3D* curve) {
  Obj3D* spline = CurveAsSpline(curve);
  if (!spline) return nullptr;
  {
    DisplayLock lock;
    spline->colour = PeekSurfaceColor();
  }
  zor_display_entity(spline);
  if (CurveRecord* r = CurveOf(spline)) r->carried = 1.0;
  return spline;
}

// A picked curve whose direction the person confirms (or turns), prepared.
Obj3D* pick_prepared(int prompt) {
  PickResult r;
  if (pick_entity(prompt, kCurveTypes, &r, false) != kStatusPoint) return nullptr;
  if (!ConfirmCurveDirection(r.entity, r.u)) return nullptr;
  return prepare(r.entity);
}

// Prepared splines of a selected group (the last one first); the selection
// is un-highlighted. Null when nothing was selected or prepared.
EntListNode* select_prepared(int prompt) {
  EntListNode* group = nullptr;
  if (select_group(prompt, kSelCurves, &group) != kStatusPoint) return nullptr;
  EntListNode* splines = nullptr;
  for (EntListNode* n = group; n; n = n->next) {
    Obj3D* s = prepare(n->entity);
    if (!s || !EntList_Prepend(&splines, s)) break;
  }
  deselect_group(&group);
  return splines;
}

bool counts_differ(const SurfaceData* s, const IsoLineCounts& c) {
  return s->pts_per_vline != c.u_points || s->pts_per_uline != c.v_points || s->vline_count != c.u_lines ||
         s->uline_count != c.v_lines;
}

// The wireframe of a surface or of a shell's members made again when the
// settings changed; 1 when something was redrawn.
void resample(Obj3D* e, const IsoLineCounts& c) {
  bool done = false;
  if (SurfaceData* s = SurfaceOf(e)) {
    done = counts_differ(s, c) && BuildSurfaceIsoLines(e);
  } else if (ShellData* sh = ShellOf(e)) {
    for (int i = 0; i < sh->count; ++i) {
      SurfaceData* s = SurfaceOf(sh->members[i]);
      if (s && counts_differ(s, c) && BuildSurfaceIsoLines(sh->members[i])) done = true;
    }
  }
  if (done) zor_display_entity(e);
}

// Makes and commits one surface per prepared spline into one undo step;
// 1 when all were made.
template <class Make>
int commit_each(EntListNode* splines, Make make) {
  Undo_NewStep();
  int result = 1;
  for (EntListNode* n = splines; n; n = n->next) {
    Obj3D* surface = make(n->entity);
    if (!surface) {
      result = 0;
      break;
    }
    Undo_CommitEntity(surface, 0);
  }
  Undo_DropEmptyStep();
  return result;
}

}  // namespace

extern "C" {

int SurfaceDisplaySettings() {
  IsoLineCounts c = iso_line_counts();
  int mode = GetSplineReparamMode();
  auto dialog = zor::shell::entry<void(int*, int*, int*, int*, int*)>("SurfParamDialog");
  if (!dialog) return zor::shell::command_unavailable("SurfParamDialog");
  const IsoLineCounts before = c;
  const int before_mode = mode;
  dialog(&c.u_lines, &c.v_lines, &c.u_points, &c.v_points, &mode);
  if (c.u_lines != before.u_lines || c.v_lines != before.v_lines || c.u_points != before.u_points ||
      c.v_points != before.v_points)
    store_counts(c);
  if (mode != before_mode) SetSplineReparamMode(mode);
  return 0;
}

int RuledSurfaceCommand() {
  Obj3D* a = pick_prepared(15);
  if (!a) return 0;
  Obj3D* b = pick_prepared(16);
  if (!b) return 0;
  Obj3D* surface = RuledSurface(a, b);
  if (!surface) return 0;
  Undo_CommitEntity(surface, 1);
  return 1;
}

int RevolvedSurfaces() {
  EntListNode* splines = select_prepared(7);
  if (!splines) return 0;
  int result = 0;
  PickResult axis_pick;
  if (pick_entity(19, kTypeLine, &axis_pick, false) == kStatusPoint &&
      ConfirmCurveDirection(axis_pick.entity, axis_pick.u) &&
      edit_double(145, &values().revolution_angle) == 1) {
    double axis[6], d[3];
    Obj3D_EvalPoint(axis_pick.entity, 0.0, axis, d, nullptr);
    Obj3D_EvalPoint(axis_pick.entity, 1.0, axis + 3, d, nullptr);
    const double angle = values().revolution_angle * kDegree;
    result = commit_each(splines, [&](Obj3D* s) { return RevolvedSurface(s, axis, angle); });
  }
  EntList_Free(&splines);
  return result;
}

int ExtrudedSurfaces() {
  EntListNode* splines = select_prepared(3);
  if (!splines) return 0;
  int result = 0;
  double v[3] = {0, 0, 0}, a[3], b[3];
  bool have = false;
  const int status = request_point(491, a);
  if (status == kStatusPoint) {
    create_marker_point(a);
    if (request_point(492, b) == kStatusPoint) {
      create_marker_point(b);
      for (int k = 0; k < 3; ++k) v[k] = b[k] - a[k];
      have = true;
    }
  } else if (status == kStatusEnd) {
    double p[3], d[3], n[3], back[3];
    Obj3D_EvalPoint(splines->entity, 0.5, p, d, nullptr);
    GetWorkViewNormal(n);
    for (int k = 0; k < 3; ++k) back[k] = -n[k];
    const int side = ConfirmDirection(p, n, back, 624);
    if (side != 0 && edit_double(286, &values().extrusion_length) == 1) {
      for (int k = 0; k < 3; ++k) v[k] = (side == 1 ? n[k] : back[k]) * values().extrusion_length;
      have = true;
    }
  }
  if (have)
    result = commit_each(splines, [&](Obj3D* s) -> Obj3D* {
      Obj3D* copy = Obj3D_Copy(s);
      if (!copy) return nullptr;
      MoveEntity(copy, v[0], v[1], v[2]);
      return RuledSurface(s, copy);
    });
  EntList_Free(&splines);
  return result;
}

int OffsetSurfaceCopies() {
  PickResult r;
  if (pick_entity(8, kTypeSurface, &r, false) != kStatusPoint) return 0;
  const SurfaceData* s = SurfaceOf(r.entity);
  if (!s) return 0;
  // A trimmed surface is picked on a line of its wireframe: its parameters
  // are those of the foot of the point hit.
  double u = r.u, v = r.v, p[3], n[3];
  if (u < 0 || v < 0) NearestSurfaceParam(s, r.point, &u, &v, 1);
  SurfaceNormalEval(s, u, v, p, n);
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (l > 0)
    for (double& c : n) c /= l;
  const double dirs[2][3] = {{n[0], n[1], n[2]}, {-n[0], -n[1], -n[2]}};
  const int side = ChooseDirectionArrow(p, 379, 2, dirs);
  if (side == 0) return 0;
  PanelValues& pv = values();
  if (edit_double(263, &pv.offset_step) != 1) return 0;
  if (side == 2) pv.offset_step = -pv.offset_step;
  if (edit_int_in_range(151, &pv.offset_count, 1, 512) != 1) return 0;
  Undo_NewStep();
  int result = 1;
  for (int k = 1; k <= pv.offset_count; ++k) {
    Obj3D* copy = Obj3D_Copy(r.entity);
    SurfaceData* c = SurfaceOf(copy);
    if (!c) {
      result = 0;
      break;
    }
    c->offset = s->offset + k * pv.offset_step;
    if (!BuildSurfaceIsoLines(copy)) {
      result = 0;
      break;
    }
    Obj3D_UpdateExtent(copy);
    Undo_CommitEntity(copy, 0);
  }
  Undo_DropEmptyStep();
  return result;
}

int ResampleWireframes() {
  IsoLineCounts c = iso_line_counts();
  auto open = zor::shell::entry<void(int, int, int, int)>("SetUvPanelOpen");
  auto read = zor::shell::entry<int(int*, int*, int*, int*)>("SetUvPanelRead");
  auto close = zor::shell::entry<void()>("SetUvPanelClose");
  if (!open || !read || !close) return zor::shell::command_unavailable("SetUvPanelOpen");
  open(c.u_points, c.v_points, c.u_lines, c.v_lines);
  EntListNode* group = nullptr;
  if (select_group(9, kSelSurfaces | kSelShells, &group) != kStatusPoint) {
    close();
    return 0;
  }
  if (read(&c.u_points, &c.v_points, &c.u_lines, &c.v_lines)) store_counts(c);
  c = iso_line_counts();
  for (EntListNode* n = group; n && !esc_pressed(); n = n->next) resample(n->entity, c);
  deselect_group(&group);
  close();
  return 1;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered = [] {
  ZorRegisterEntry("SurfaceDisplaySettings", reinterpret_cast<void*>(&SurfaceDisplaySettings));
  ZorRegisterEntry("RuledSurfaceCommand", reinterpret_cast<void*>(&RuledSurfaceCommand));
  ZorRegisterEntry("RevolvedSurfaces", reinterpret_cast<void*>(&RevolvedSurfaces));
  ZorRegisterEntry("ExtrudedSurfaces", reinterpret_cast<void*>(&ExtrudedSurfaces));
  ZorRegisterEntry("OffsetSurfaceCopies", reinterpret_cast<void*>(&OffsetSurfaceCopies));
  ZorRegisterEntry("ResampleWireframes", reinterpret_cast<void*>(&ResampleWireframes));
  return true;
}();
}  // namespace
