// The pick state, the area selections and the confirmations. Picking works
// on the screen images the drawing layer recorded of every drawn entity,
// never on the geometry.
#include "model/selection.h"

#include <cmath>
#include <atomic>
#include <mutex>

#include "entity_internal.h"
#include "model/model_services.h"
#include "model/screen_image.h"
#include "model/views.h"
#include "base/input_wait.h"
#include "model_context.h"

using namespace zor::model;

namespace {

// Turns picks on the screen into lists of entities, marks them through state bits and redraws, and
// asks the user to confirm them. SelectEntitiesInArea makes a type mask from the element bits and
// runs a single, window, line or whole-list search that adds nodes to the caller's list.
// ToggleSelection takes such a list over into a selection, and DeselectEntList clears the marks
// and frees it. The pick mode and masks are kept in the model context, but the area search uses
// its own arguments instead of them.
constexpr int kQuestionAcceptEntity = 74;
constexpr int kQuestionAcceptSelection = 66;
constexpr double kWindowParam = 0.5;

PickState& pick_state() { return model_context().picks; }

// The shell's listener to pick-mode changes: registered once for the
// process, whichever document is active.
std::atomic<zor::model::PickModeListener> g_pick_listener{nullptr};

// Asked afresh on each toggle and deselect, so the colour mode must not change while a selection
// stands, or a different bit would be cleared.
uint32_t selection_bit() { return GetSelectionColorMode() > 0 ? kStateSelColour : kStateSelected; }

bool accepted(const Obj3D* e, int type_mask, int colour_mask) {
  if (!e || !(e->type & static_cast<uint32_t>(type_mask) & kTypeBits)) return false;
  if (!zor::model::colour_in_pick_mask(e->colour, colour_mask)) return false;
  return (e->state & kStatePickable) != 0;
}

Obj3D* entity_of_id(int id) {
  if (Obj3D* e = EntityList_FindById(model_list().head, id)) return e;
  return EntityList_FindById(pending_list().head, id);
}

// Prepends a node; false (after error 201) when memory ran out.
bool add_node(EntListNode** list, Obj3D* e, double param) {
  if (!EntList_Prepend(list, e)) {
    error_message(kErrNoMemory);
    return false;
  }
  (*list)->param = param;
  return true;
}

void select_single(int mask, int colours, double x, double y, EntListNode** list) {
  int curve = 0, face = 0;
  double t = 0;
  if (Obj3D* e = FindNearestEntity(x, y, mask, colours, &curve, &face, &t)) add_node(list, e, t);
}

void select_window(int mask, int colours, int x1, int y1, int x2, int y2, EntListNode** list) {
  DisplayLock lock;
  int cursor = 0;
  // The cursor is both the id of the image just found and the place to resume, so it must reach
  // the next call unchanged.
  while (gks_pick_image_in_rect(&cursor, x1, y1, x2, y2)) {
    Obj3D* e = entity_of_id(cursor);
    if (accepted(e, mask, colours) && !add_node(list, e, kWindowParam)) return;
  }
}

// Keeps the list in ascending position along the segment: a node not past
// the head becomes the head, any other goes behind the last node not past it.
void insert_by_position(EntListNode** list, EntListNode* node) {
  // A node equal to the head goes before it, one equal to a later node goes behind: into 0.2, 0.5
  // a new 0.2 comes first and a new 0.5 last.
  if (!*list || node->param <= (*list)->param) {
    node->next = *list;
    *list = node;
    return;
  }
  EntListNode* after = *list;
  while (after->next && after->next->param <= node->param) after = after->next;
  node->next = after->next;
  after->next = node;
}

void select_line(int mask, int colours, int x1, int y1, int x2, int y2, EntListNode** list) {
  DisplayLock lock;
  int cursor = 0;
  double position = 0;
  while (gks_pick_image_by_segment(&cursor, x2, y2, x1, y1, &position)) {
    Obj3D* e = entity_of_id(cursor);
    if (!accepted(e, mask, colours)) continue;
    // Built as a list of its own, since add_node would otherwise put the node at the head whatever
    // its position.
    EntListNode* node = nullptr;
    if (!add_node(&node, e, position)) break;
    insert_by_position(list, node);
  }
  // The positions have served as sort keys; every node now gets its crossing parameter instead,
  // and the list is not sorted again.
  for (EntListNode* n = *list; n; n = n->next) n->param = gks_image_crossing_param(n->entity->id, x1, y1, x2, y2);
}

// Every entity of one list that is shown on a level that is on; false when
// memory ran out.
bool select_all_of(Obj3D* first, int mask, int colours, EntListNode** list) {
  for (Obj3D* e = first; e; e = e->next)
    if (Obj3D_IsShown(e) && accepted(e, mask, colours) && !add_node(list, e, kWindowParam)) return false;
  return true;
}

// Does nothing under shading; callers then redraw the whole view once after their loop.
void redraw_entity(Obj3D* e) {
  if (!IsShadingOn() && Obj3D_IsShown(e)) display_entity(e);
}

// The highlight bit on every entity of the list while the question is asked.
int ask_with_highlight(EntListNode* list, Obj3D* single, int question) {
  auto mark = [&](bool on) {
    auto apply = [&](Obj3D* e) {
      if (!e) return;
      // Adding kStateClearBits makes the same call take the bit away instead of setting it.
      Obj3D_SetFlags(e, on ? kStateHighlighted : (kStateClearBits | kStateHighlighted));
      redraw_entity(e);
    };
    if (single) apply(single);
    for (EntListNode* n = list; n; n = n->next) apply(n->entity);
    if (IsShadingOn()) redraw_view();
  };
  mark(true);
  const int answer = zor_get_alternative_u(question);
  mark(false);
  return answer;
}

// Marker points: drawn at once, never found by a pick, freed with the
// pending list at the end of the command.
Obj3D* marker_point(double x, double y, double z, int colour) {
  Obj3D* e = Obj3D_CreatePoint(x, y, z);
  if (!e) return nullptr;
  {
    DisplayLock lock;
    e->colour = colour;
    e->style = 1;
    // Without this bit, accepted refuses the point in window, line and whole-list searches.
    e->state &= ~kStatePickable;
  }
  display_entity(e);
  return e;
}

}  // namespace

namespace zor::model {
void set_pick_mode_listener(PickModeListener listener) {
  DisplayLock lock;
  g_pick_listener = listener;
}
bool colour_in_pick_mask(int colour, int mask) {
  // Colours wrap around the 32 bits, negative ones too: 33 tests bit 1, and -1 gives -1 + 32 = 31.
  return (static_cast<unsigned>(mask) & (1u << (((colour % 32) + 32) % 32))) != 0;
}
}  // namespace zor::model

extern "C" {

int SetPickMode(int mode) {
  DisplayLock lock;
  const int old = pick_state().mode;
  pick_state().mode = mode;
  const PickModeListener listener = g_pick_listener.load();
  // Called only on a real change, with the new mode already stored and the display lock still
  // held.
  if (listener && old != mode) listener(old, mode);
  return old;
}
int GetPickMode() { return pick_state().mode; }
void SetPickEntMask(int mask) {
  DisplayLock lock;
  pick_state().type_mask = mask;
}
int GetPickEntMask() { return pick_state().type_mask; }
void SetPickColorMask(int mask) {
  DisplayLock lock;
  pick_state().colour_mask = mask;
}
int GetPickColorMask() { return pick_state().colour_mask; }

int GlChooseHit(const GlHit* hits, int count) {
  if (!hits || count <= 1) return 0;
  constexpr unsigned kPointName = 0x10000000, kCurveName = 0x20000000;
  auto nearest = [&](unsigned kind) {
    int best = -1;
    for (int i = 0; i < count; ++i)
      if ((kind == 0 || (hits[i].name & kind)) && (best < 0 || hits[i].min_depth < hits[best].min_depth)) best = i;
    return best;
  };
  // Kind goes before depth: a point hit at depth 9 beats a curve hit at depth 2. The last pass, 0,
  // takes the nearest of any kind; equal depths keep the lower index.
  for (unsigned kind : {kPointName, kCurveName, 0u})
    if (const int i = nearest(kind); i >= 0) return i;
  return 0;
}

int ElemTypeToMask(int bits) {
  static constexpr int kMasks[5] = {kTypePoint, kTypeLine | kTypePolyline | kTypeChain, kTypeSpline, kTypeSurface,
                                    kTypeShell};
  // Bit i adds kMasks[i], and bits above the fifth are ignored: 6 has bits 1 and 2 and gives
  // lines, polylines, chains and splines.
  int mask = 0;
  for (int i = 0; i < 5; ++i)
    if (bits & (1 << i)) mask |= kMasks[i];
  return mask;
}
void SetPickElemType(int bits) { SetPickEntMask(ElemTypeToMask(bits)); }

int SelectEntitiesInArea(int pickType, int elementTypeBits, int colourMask, double x1, double y1, double x2,
                         double y2, EntListNode** list) {
  const int mask = ElemTypeToMask(elementTypeBits);
  const int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
  const int ix2 = static_cast<int>(std::lround(x2)), iy2 = static_cast<int>(std::lround(y2));
  switch (pickType) {
    case kPickSingle:
      select_single(mask, colourMask, x1, y1, list);
      // The answer is read from the list, so it speaks for this pick only if the list came in
      // empty. The other pick types return 1 even when nothing was found.
      return *list ? 1 : 0;
    case kPickWindow: select_window(mask, colourMask, ix1, iy1, ix2, iy2, list); break;
    case kPickLine: select_line(mask, colourMask, ix1, iy1, ix2, iy2, list); break;
    case kPickAll: {
      DisplayLock lock;
      select_all_of(model_list().head, mask, colourMask, list);
      select_all_of(pending_list().head, mask, colourMask, list);
      break;
    }
    default: break;
  }
  return 1;
}

// Takes over the nodes of picks: each is freed or moved into the selection. The result is the net
// change, so one entity added and one removed gives 0. An entity that occurs twice in picks is
// toggled twice and ends as it began.
int ToggleSelection(EntListNode** selection, EntListNode* picks) {
  const uint32_t bit = selection_bit();
  int change = 0;
  while (picks) {
    EntListNode* pick = picks;
    // Step on first, because the node is freed or relinked below.
    picks = picks->next;
    Obj3D_ToggleFlags(pick->entity, bit);
    if (!IsShadingOn()) display_entity(pick->entity);
    // Walking the links rather than the nodes lets the first node be taken out like any other.
    EntListNode** link = selection;
    while (*link && (*link)->entity != pick->entity) link = &(*link)->next;
    if (*link) {
      EntListNode* old = *link;
      *link = old->next;
      model_free(old);
      model_free(pick);
      --change;
    } else {
      pick->next = *selection;
      *selection = pick;
      ++change;
    }
  }
  if (IsShadingOn()) redraw_view();
  return change;
}

void DeselectEntList(EntListNode** head) {
  if (!head) return;
  const uint32_t bit = selection_bit();
  for (EntListNode* n = *head; n; n = n->next) {
    if (!n->entity) continue;
    Obj3D_SetFlags(n->entity, kStateClearBits | bit);
    redraw_entity(n->entity);
  }
  EntList_Free(head);
  if (IsShadingOn()) redraw_view();
}

int ConfirmEntity(Obj3D* entity) { return ask_with_highlight(nullptr, entity, kQuestionAcceptEntity); }
int ConfirmEntityMsg(Obj3D* entity, int question) { return ask_with_highlight(nullptr, entity, question); }
// Without a pick the question is still asked, with nothing highlighted.
int ConfirmPickedEntity(PickResult* pick) { return ConfirmEntity(pick ? pick->entity : nullptr); }
int ConfirmEntList(EntListNode* list, int question) { return ask_with_highlight(list, nullptr, question); }
int ConfirmSelection(EntListNode** head) {
  return ConfirmEntList(head ? *head : nullptr, kQuestionAcceptSelection);
}

Obj3D* ShowTempMarker(double x, double y, double z) {
  Obj3D* e = marker_point(x, y, z, 14);
  // A marker that could not be made leaves the remembered one in place.
  if (e) pick_state().marker = e;
  return e;
}

Obj3D* CreateMarkerPoint(double x, double y, double z) { return marker_point(x, y, z, 13); }

}  // extern "C"
