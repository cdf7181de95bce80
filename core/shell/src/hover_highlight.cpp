#include "shell/hover_highlight.h"

#include <atomic>
#include <vector>

#include "model/entity_data.h"
#include "model/model_document.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/selection.h"
#include "model/views.h"
#include "shell/redraw_thread.h"
#include "shell/rubber_band.h"
#include "shell/shell_services.h"
#include "base/entry_table.h"
#include "base/shell_state.h"

using namespace zor::model;

namespace zor::shell {
namespace {

constexpr unsigned kPointName = 0x10000000, kCurveName = 0x20000000, kIdBits = 0x0FFFFFFF;
constexpr int kCursorInput = 0, kCursorBusy = 1, kCursorPoint = 2, kCursorCurve = 3, kCursorOther = 4;

// The shaded display's selection at a device point: the buffer and the
// number of hit records, -1 when the drawing was abandoned.
using GlSelectFn = const unsigned*(int x, int y, int* hits);

// A selection buffer's records: {names, min, max, name...}; the first name
// of each stands for it.
std::vector<GlHit> read_hits(const unsigned* buffer, int count) {
  std::vector<GlHit> hits;
  for (int i = 0; buffer && i < count; ++i) {
    const unsigned names = buffer[0];
    hits.push_back({names, buffer[1], buffer[2], names ? buffer[3] : 0});
    buffer += 3 + names;
  }
  return hits;
}

bool named(const std::vector<GlHit>& hits, int id) {
  for (const GlHit& h : hits)
    if (static_cast<int>(h.name & kIdBits) == id) return true;
  return false;
}

// Sets or clears the hover bit by whether a hit names the entity.
bool mark(Obj3D* e, const std::vector<GlHit>& hits) {
  const bool on = named(hits, e->id);
  const bool has = (e->state & kStateHover) != 0;
  if (on == has) return false;
  if (on)
    e->state |= kStateHover;
  else
    e->state &= ~kStateHover;
  return true;
}

bool mark_all(const std::vector<GlHit>& hits, bool faces) {
  bool changed = false;
  for (Obj3D* list : {model_list().head, pending_list().head})
    for (Obj3D* e = list; e; e = e->next) {
      changed |= mark(e, hits);
      if (!faces) continue;
      if (const ShellData* sh = ShellOf(e))
        for (int i = 0; i < sh->count; ++i)
          if (sh->members[i]) changed |= mark(sh->members[i], hits);
    }
  return changed;
}

int cursor_for(const GlHit& h) {
  if (h.name & kPointName) return kCursorPoint;
  if (h.name & kCurveName) return kCursorCurve;
  return kCursorOther;
}

// The wireframe display has no selection buffer: the screen images tell
// which entity lies under the cursor. It is drawn in the hover colour and
// the one before in its own again; the id is kept, not the entity, which a
// transparent command may delete meanwhile.
struct WireHover {
  std::atomic<int> id{0};
};
// The id is the active document's: an id of another model names another
// entity.
std::atomic<int>& wire_hover() { return zor::model::active_document().layer_state<WireHover>().id; }

Obj3D* find_entity(int id) {
  if (id <= 0) return nullptr;
  if (Obj3D* e = EntityList_FindById(model_list().head, id)) return e;
  return EntityList_FindById(pending_list().head, id);
}

void wire_mark(int id, bool on) {
  Obj3D* e = find_entity(id);
  if (!e) return;
  if (on)
    e->state |= kStateHover;
  else
    e->state &= ~kStateHover;
  if (Obj3D_IsShown(e)) zor_display_entity(e);
}

void wire_unmark() {
  DisplayLock lock;
  wire_mark(wire_hover().exchange(0), false);
}

void install(bool on) {
  if (on) wire_unmark();
  SetDinamicCursor(on ? (IsShadingOn() ? HoverTrackCursor : HoverTrackWire) : nullptr);
}

// The tracking ends: every hover mark goes, the scene is repainted when one did.
void remove_marks() {
  bool changed = false;
  {
    DisplayLock lock;
    changed = mark_all({}, true);
  }
  if (changed) {
    RedrawView();
    DrawRubberBand();
  }
}

void on_pick_mode(int old_mode, int new_mode) {
  // The 2D drawing has rubber bands of its own on the cursor.
  if (IsMode2D() != 0 && !IsShadingOn()) return;
  if (old_mode == 0 && new_mode != 0) {
    install(true);
  } else if (old_mode != 0 && new_mode == 0) {
    install(false);
    if (!IsShadingOn()) return wire_unmark();
    remove_marks();
    RequestCursor(kCursorBusy);
  }
}

[[maybe_unused]] const bool g_listening = (set_pick_mode_listener(on_pick_mode), true);
// The shaded display, wherever it lies in the core, tells of its switch here.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("HoverTrackSwitch", reinterpret_cast<void*>(HoverTrackSwitch)), true);

}  // namespace

bool mark_hover(const unsigned* buffer, int count, bool all_hits) {
  std::vector<GlHit> hits = read_hits(buffer, count);
  const bool rect = IsRubberBandRect() != 0;
  if (hits.size() > 1 && !rect) hits = {hits[GlChooseHit(hits.data(), static_cast<int>(hits.size()))]};
  if (all_hits && hits.size() == 1 && !rect) RequestCursor(cursor_for(hits.front()));
  if (hits.empty() && !rect) RequestCursor(kCursorInput);
  return mark_all(hits, !rect);
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void HoverTrackCursor(int x, int y, int mode) {
  if (mode != 1) return;
  auto select = entry<GlSelectFn>("GlSelect");
  if (!select) return;
  bool changed = false;
  {
    DisplayLock lock;
    int count = 0;
    const unsigned* buffer = select(x, y, &count);
    if (count < 0) return;
    changed = mark_hover(buffer, count, true);
  }
  if (changed) {
    RedrawView();
    DrawRubberBand();
  }
}

void HoverTrackWire(int x, int y, int mode) {
  if (mode != 1) return;
  DisplayLock lock;
  PickResult r;
  const int id = PickEntityAt(x, y, GetPickEntMask(), GetPickColorMask(), &r) && r.entity ? r.entity->id : 0;
  const int was = wire_hover().exchange(id);
  if (was == id) return;
  wire_mark(was, false);
  wire_mark(id, true);
}

Obj3D* GlEntityAt(int x, int y) {
  auto select = entry<GlSelectFn>("GlSelect");
  if (!select) {
    // Until the shaded display offers its selection the screen images answer.
    PickResult r;
    return PickEntityAtAnyColour(x, y, 65535, &r) ? r.entity : nullptr;
  }
  DisplayLock lock;
  const int type_mask = GetPickEntMask(), colour_mask = GetPickColorMask();
  SetPickEntMask(65535);
  SetPickColorMask(65535);
  int count = 0;
  const unsigned* buffer = select(x, y, &count);
  SetPickEntMask(type_mask);
  SetPickColorMask(colour_mask);
  const std::vector<GlHit> hits = read_hits(buffer, count);
  if (hits.empty()) return nullptr;
  const int id = static_cast<int>(hits[GlChooseHit(hits.data(), static_cast<int>(hits.size()))].name & kIdBits);
  if (Obj3D* e = EntityList_FindById(model_list().head, id)) return e;
  return EntityList_FindById(pending_list().head, id);
}

void HoverTrackSwitch(int on) {
  if (GetPickMode() == 0) return;
  // The display changed under a running pick: the other display's marks go
  // (the wire display's go as the marks are installed again).
  if (!on) remove_marks();
  install(true);
}

}  // extern "C"
