// The person's definition of the stock: the box in the "EDITBLOCK" panel
// with its preview, the prism over outline curves, the picked object.
#include "shell/stock_definition.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "input_waits.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/selection.h"
#include "model/views.h"
#include "modelling/trim_loops.h"
#include "shell/command_thread.h"
#include "shell/entity_input.h"
#include "shell/stock_block_panel.h"
#include "toolpath/stock_block.h"
#include "toolpath/stock_shapes.h"

namespace zor::shell {
namespace {

constexpr int kAskAccept = 248;
constexpr int kPromptBox = 361;
constexpr int kPromptOutlines = 362;
constexpr int kPromptObject = 547;
constexpr int kBoxPickMask = 90;
constexpr int kOutlineMask = 90;
constexpr int kObjectMask = 132;
constexpr int kFaceSamples = 64;

// A box as the panel holds it: x, y, z of the minimum, then of the maximum.
struct Box {
  double v[6] = {};
  Box() = default;
  Box(const double min[3], const double max[3]) {
    for (int i = 0; i < 3; ++i) v[i] = min[i], v[i + 3] = max[i];
  }
  const double* min() const { return v; }
  const double* max() const { return v + 3; }
  void to(double min[3], double max[3]) const {
    for (int i = 0; i < 3; ++i) min[i] = v[i], max[i] = v[i + 3];
  }
};

using PreviewBuilder = std::function<EntListNode*(const Box&)>;

// The preview in the graphic window: replaced as the box changes, deleted
// on every way out.
class Preview {
 public:
  explicit Preview(PreviewBuilder build) : build_(std::move(build)) {}
  ~Preview() {
    clear();
    RedrawView();
  }
  void show(const Box& box) {
    clear();
    list_ = build_(box);
    toolpath::set_shown_stock_box(box.min(), box.max());
    RedrawView();
  }

 private:
  void clear() {
    if (list_) FreeStockEntities(&list_);
    toolpath::set_shown_stock_box(nullptr, nullptr);
  }
  PreviewBuilder build_;
  EntListNode* list_ = nullptr;
};

// Panel codes in the state word: what the last button asked for.
enum PanelState { kPanelCancel = 0, kPanelAccept = 1, kPanelChanged = 2, kPanelPickAgain = 3 };
enum class Edited { Accepted, PickAgain, Cancelled };

struct PanelScope {
  PanelScope(Box& box, int* state) { EditBlockPanelOpen(box.v, locks, fixed, state); }
  ~PanelScope() { EditBlockPanelClose(); }
  int locks[6] = {};
  const int fixed[6] = {};
};

// The answer to the question while the panel is open: a button of the
// panel (answered by the driver where a person would press it) or the
// person's input in the graphic window.
int ask_accept() {
  int status = 0;
  if (take_queued_answer(modeless_window("EDITBLOCK"), "EDITBLOCK") && take_companion_status(&status)) return status;
  status = zor_get_alternative_u(kAskAccept, 0, 1, 1);
  take_handed_status(nullptr);  // a panel button woke the wait: its status is the answer
  return status;
}

// Edits the box in the panel under its preview until the person accepts
// it, asks to pick again or cancels. Apply, grow and reset show the new
// box and ask again; a box that does not read is asked for again.
Edited edit_box(Box& box, Preview& preview) {
  int state = kPanelChanged;
  PanelScope panel(box, &state);
  int handed = 0;
  take_companion_status(&handed);  // a button the driver pressed as the panel opened
  for (;;) {
    preview.show(box);
    if (state == kPanelAccept) return Edited::Accepted;
    if (state == kPanelPickAgain) return Edited::PickAgain;
    if (state == kPanelCancel) return Edited::Cancelled;
    state = kPanelAccept;
    if (ask_accept() != kInputPoint || state == kPanelCancel) return Edited::Cancelled;
    if (state == kPanelPickAgain) return Edited::PickAgain;
    if (state == kPanelChanged) continue;
    if (!EditBlockPanelRead()) {
      state = kPanelChanged;
      continue;
    }
    preview.show(box);
    return Edited::Accepted;
  }
}

EntListNode* single(Obj3D* entity) {
  EntListNode* list = nullptr;
  if (entity && !EntList_Prepend(&list, entity)) return nullptr;
  return list;
}

// Mode 0: an object's extent as the start, then the panel.
EntListNode* define_box(Box& box) {
  Preview preview([](const Box& b) { return BuildStockPreview(b.min(), b.max()); });
  for (;;) {
    PickResult pick;
    const int picked = PickEntity(kPromptBox, kBoxPickMask, &pick);
    if (picked < 0) return nullptr;
    if (picked >= 1 && pick.entity) box = Box(pick.entity->ext_min, pick.entity->ext_max);
    const Edited edited = edit_box(box, preview);
    if (edited == Edited::Cancelled) return nullptr;
    if (edited == Edited::Accepted) break;
  }
  Obj3D* outline = BlockOutline(box.min(), box.max());
  EntListNode* list = single(outline);
  if (!list) Obj3D_Delete(outline);
  return list;
}

// Mode 2: the extent of one picked surface or shell.
EntListNode* define_by_object(Box& box) {
  PickResult pick;
  if (PickEntity(kPromptObject, kObjectMask, &pick) < 1 || !pick.entity) return nullptr;
  Obj3D_SetFlags(pick.entity, kStateMarker);
  EntListNode* list = single(pick.entity);
  if (!list || !ListExtent(list, box.v, box.v + 3)) {
    Obj3D_SetFlags(pick.entity, kStateMarker | kStateClearBits);
    EntList_Free(&list);
    return nullptr;
  }
  return list;
}

// The walls and, in shaded display, the bottom and top faces of the prism
// over each outline, between the box's heights.
EntListNode* prism_preview(const EntListNode* outlines, const Box& box) {
  EntListNode* list = nullptr;
  auto keep = [&](Obj3D* e) {
    if (e && EntList_Prepend(&list, e)) return true;
    Obj3D_Delete(e);
    return false;
  };
  for (const EntListNode* n = outlines; n; n = n->next) {
    bool ok = keep(toolpath::spline_at_height(n->entity, box.v[2]));
    Obj3D* bottom = ok ? list->entity : nullptr;
    ok = ok && keep(toolpath::spline_at_height(n->entity, box.v[5]));
    Obj3D* top = ok ? list->entity : nullptr;
    ok = ok && keep(toolpath::ruled_surface_between(bottom, top));
    if (ok && IsShadingOn()) ok = keep(OutlineFace(bottom)) && keep(OutlineFace(top));
    if (!ok) {
      FreeStockEntities(&list);
      return nullptr;
    }
  }
  for (EntListNode* n = list; n; n = n->next) toolpath::show_as_stock(n->entity);
  return list;
}

// The outlines the person picked, or the circle through three corners of
// the box's bottom when none was picked; drawn. Null on Esc or failure.
EntListNode* pick_outlines(const Box& box) {
  EntListNode* picked = nullptr;
  const int status = SelectGroup3D(kPromptOutlines, kOutlineMask, 0xFFFF, &picked);
  if (status < 0) return nullptr;
  EntListNode* outlines = nullptr;
  bool ok = true;
  for (EntListNode* n = picked; n && ok; n = n->next) {
    Obj3D* outline = toolpath::stock_outline_of(n->entity, toolpath::kOutlineClosingTolerance);
    ok = outline && EntList_Prepend(&outlines, outline);
    if (!ok) Obj3D_Delete(outline);
  }
  if (picked) DeselectGroup3D(picked);
  if (ok && !outlines) {
    const double a[3] = {box.v[0], box.v[1], box.v[2]}, b[3] = {box.v[3], box.v[1], box.v[2]},
                 c[3] = {box.v[3], box.v[4], box.v[2]};
    Obj3D* circle = toolpath::circle_through_points(a, b, c);
    if (circle) Obj3D_UpdateExtent(circle);
    ok = circle && EntList_Prepend(&outlines, circle);
    if (!ok) Obj3D_Delete(circle);
  }
  if (!ok) {
    FreeStockEntities(&outlines);
    return nullptr;
  }
  for (EntListNode* n = outlines; n; n = n->next) zor_display_entity(n->entity);
  return outlines;
}

EntListNode* define_by_outlines(Box& box) {
  for (;;) {
    EntListNode* outlines = pick_outlines(box);
    if (!outlines) return nullptr;
    Box extent = box;
    ListExtent(outlines, extent.v, extent.v + 3);
    for (int i : {0, 1, 3, 4}) box.v[i] = extent.v[i];
    Edited edited;
    {
      Preview preview([outlines](const Box& b) { return prism_preview(outlines, b); });
      edited = edit_box(box, preview);
    }
    if (edited == Edited::Accepted) return outlines;
    FreeStockEntities(&outlines);
    RedrawView();
    if (edited == Edited::Cancelled) return nullptr;
  }
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

EntListNode* DefineStockBlock(double min[3], double max[3], int mode) {
  Box box(min, max);
  zor::toolpath::stock_start_box(box.v, box.v + 3);
  EntListNode* list = nullptr;
  switch (mode) {
    case 0: list = define_box(box); break;
    case 1: list = define_by_outlines(box); break;
    case 2: list = define_by_object(box); break;
    default: break;
  }
  RedrawView();
  // A cancelled definition changes nothing: the corners and the stored box
  // stay as they were.
  if (!list) return nullptr;
  box.to(min, max);
  StockBox stored;
  GetStoredStockBox(&stored);
  box.to(stored.min, stored.max);
  SetStoredStockBox(&stored);
  return list;
}

EntListNode* BuildStockFromOutlines(double min[3], double max[3]) {
  Box box(min, max);
  EntListNode* list = define_by_outlines(box);
  if (list) box.to(min, max);
  return list;
}

Obj3D* OutlineFace(Obj3D* curve) {
  const CurveRecord* c = CurveOf(curve);
  if (!c || c->count < 2) return nullptr;
  const double lo[3] = {curve->ext_min[0], curve->ext_min[1], c->points[0].z};
  const double hi[3] = {curve->ext_max[0], curve->ext_max[1], c->points[0].z};
  const double w = hi[0] - lo[0], h = hi[1] - lo[1];
  if (w <= zor::toolpath::kStockBoxEpsilon || h <= zor::toolpath::kStockBoxEpsilon) return nullptr;
  EntListNode* patch = nullptr;
  const double a1[3] = {lo[0], lo[1], lo[2]}, a2[3] = {hi[0], lo[1], lo[2]};
  const double b1[3] = {lo[0], hi[1], lo[2]}, b2[3] = {hi[0], hi[1], lo[2]};
  if (!AddRuledFace(&patch, a1, a2, b1, b2)) return nullptr;
  Obj3D* face = patch->entity;
  EntList_Free(&patch);
  // The curve in the patch's parameter square, clockwise, so that its
  // inside is kept.
  std::vector<double> uv;
  for (int i = kFaceSamples; i >= 0; --i) {
    double p[3];
    Obj3D_EvalPoint(curve, i == kFaceSamples ? 1.0 : static_cast<double>(i) / kFaceSamples, p, nullptr, nullptr);
    uv.insert(uv.end(), {std::clamp((p[0] - lo[0]) / w, 0.0, 1.0), std::clamp((p[1] - lo[1]) / h, 0.0, 1.0), 0.0});
  }
  Obj3D* loop = Obj3D_PolylineFromPoints(uv.data(), kFaceSamples + 1);
  const int trimmed = loop ? TrimSurfaceByCurve(face, loop, 0.0, 0) : 0;
  Obj3D_Delete(loop);
  if (!trimmed) {
    Obj3D_Delete(face);
    return nullptr;
  }
  Obj3D_UpdateExtent(face);
  return face;
}

int StockBlockCommand(int mode) {
  double min[3], max[3];
  ComputeSceneExtents(min, max, 0);
  EntListNode* list = DefineStockBlock(min, max, mode);
  if (!list) return 0;
  // The strategies start from the defined stock from now on.
  StockBox box;
  GetStoredStockBox(&box);
  box.auto_size = 0;
  SetStoredStockBox(&box);
  StockBlock block;
  GetStockBlock(&block);
  block.block_type = mode;
  SetStockBlock(block);
  SetModelChanged(1);
  // The box outline and the outline curves were made for the definition;
  // a picked object belongs to the model and only loses its mark.
  if (mode == 2)
    for (EntListNode* n = list; n; n = n->next) Obj3D_SetFlags(n->entity, kStateMarker | kStateClearBits);
  else
    FreeStockEntities(&list);
  EntList_Free(&list);
  RedrawView();
  return 1;
}

}  // extern "C"

namespace {

// The milling strategies of other libraries define their stock and its box
// through these entries.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("DefineStockBlock", reinterpret_cast<void*>(DefineStockBlock)),
     ZorRegisterEntry("ListExtent", reinterpret_cast<void*>(ListExtent)),
     ZorRegisterEntry("AddRuledFace", reinterpret_cast<void*>(AddRuledFace)), true);

}  // namespace
