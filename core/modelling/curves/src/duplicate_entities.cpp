// Operation 9 of the curve panel: entities of a selection that repeat an
// earlier one exactly are removed under undo.
#include <vector>

#include "base/messages.h"
#include "model/ent_list.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/undo.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSelect = 470;
constexpr int kProgressTitle = 510;
constexpr int kMsgRemoved = 511;
constexpr int kAllElements = 0xFFFF;

// Coordinates are compared exactly, with no tolerance, so points that differ only by rounding
// count as different.
bool same_points(const Point3d* a, const Point3d* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

// Points are paired from head to tail, so the same chain running the other way is not a repeat.
bool same_chain(const PointChain* a, const PointChain* b) {
  if (a->count != b->count) return false;
  for (const PointNode *p = a->head, *q = b->head; p && q; p = p->next, q = q->next)
    if (!same_points(&p->point, &q->point, 1)) return false;
  return true;
}

}  // namespace

extern "C" {

int EntitiesEqual(Obj3D* a, Obj3D* b) {
  // The whole type word must match, flag bits included; the code below relies on this when it
  // reads b's record as the same kind as a's.
  if (!a || !b || a->type != b->type) return 0;
  if (const PointNode* p = PointOf(a)) return same_points(&p->point, &PointOf(b)->point, 1);
  if (const CurveRecord* c = CurveOf(a)) {
    const CurveRecord* d = CurveOf(b);
    // Counts are compared first, which keeps the point loop inside both arrays. Carriers match by
    // pointer, not by shape.
    return c->count == d->count && c->carrier == d->carrier && same_points(c->points, d->points, c->count);
  }
  if (const PointChain* ch = ChainOf(a)) return same_chain(ch, ChainOf(b));
  // Surfaces, shells and planes are never taken for copies of each other.
  return 0;
}

int RemoveDuplicateEntities() {
  EntListNode* list = nullptr;
  if (select_group(kPromptSelect, kAllElements, &list) != kStatusPoint) return 0;
  std::vector<EntListNode*> nodes;
  for (EntListNode* n = list; n; n = n->next) nodes.push_back(n);
  Undo_NewStep();
  init_progress(kProgressTitle);
  int removed = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Stopping here keeps the removals made so far; the cleanup below still runs.
    if (progress(static_cast<double>(i) / nodes.size())) break;
    if (!nodes[i]->entity) continue;
    // The earliest copy stays: for A, B, A, A, the pass at i = 0 removes entries 2 and 3, and
    // later passes skip their null entities.
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      if (!nodes[j]->entity || !EntitiesEqual(nodes[i]->entity, nodes[j]->entity)) continue;
      Undo_RemoveEntity(nodes[j]->entity);
      nodes[j]->entity = nullptr;
      zor_message(kMsgRemoved, ++removed);
    }
  }
  close_progress();
  // Nodes of removed entities are dropped before the rest is released.
  for (EntListNode* n : nodes)
    if (!n->entity) EntList_Remove(&list, nullptr);
  DeselectEntList(&list);
  // The step was opened before any duplicate was known, so a run that removes nothing must not
  // leave it behind.
  Undo_DropEmptyStep();
  return 1;
}

}  // extern "C"
