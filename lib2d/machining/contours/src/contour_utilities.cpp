// The utility commands of the 2D machining menu: the common confirmation,
// the set operations, the cutting by contours and the command group.
#include "lib2d/machining/contour_utilities.h"

#include "base/input_wait.h"
#include "base/messages.h"
#include "base/shell_calls.h"
#include "contour/clip.h"
#include "contour/offset.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_services.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {

// Builds new contours from picked ones by union, intersection, subtraction or cutting. A command
// loops until a selection is ended: the picked objects become temporary BCnt lists, these go
// through the region or clip routines, and the result goes to UtilityRun::confirm, which draws it,
// asks about it and stores it. One UtilityRun lives as long as the command, so the answer about
// the source objects also holds for its later rounds. Selections and temporary lists belong to the
// round that made them.
UtilitySettings& utility_settings() {
  return detail_context2d().parts.get<UtilitySettings>();
}

// A chain starts with a point, so a contour needs two elements before there is a segment to draw.
// Without such a contour nothing is drawn and 3 comes back, which confirm takes as an empty
// result.
int DrawBCntList(BCnt* list, int erase) {
  bool any = false;
  for (const BCnt* c = list; c && !any; c = c->next) any = c->first && c->first->next;
  if (!any) return 3;
  DrawBCntList2D(erase ? 0 : 15, list);
  return 0;
}

int StoreBCntsAsEntities(BCnt* list) { return list ? all_BCnts_to_2D(list) : 0; }

void ClearDetailEntityIds() {
  Detail* d = current_detail();
  if (!d) return;
  for (Element2D* e = d->first_element; e; e = e->next) e->selected = 0;
  for (Contour2D* c = d->first_contour; c; c = c->next) c->selected = 0;
  for (Text2D* t = d->first_text; t; t = t->next) t->selected = 0;
  for (Dimension2D* m = d->first_dimension; m; m = m->next) m->selected = 0;
}

// The flag is kept apart from the answer because 3 is both the starting value and a possible
// reply, so the value alone can't tell whether the question was put.
int UtilityRun::source_answer() {
  if (!asked) {
    answer = get_alternative2d(395, 396, 3, 1);
    asked = true;
  }
  return answer;
}

// The sources are an array of count selection lists. With count 0 the question is skipped and no
// source is touched.
void UtilityRun::store(BCnt* result, ObjectList2D* const* sources, int count) {
  const int answer = count > 0 ? source_answer() : 3;
  // The step is opened after the question, so that the changes to the sources and the new contours
  // form one step with no dialog inside it.
  Undo_beginStep();
  for (int k = 0; k < count; ++k)
    for (ObjectList2D* n = sources[k]; n; n = n->next) {
      if (!n->ref) continue;
      if (answer == 1) Undo_deleteObject(n->ref);
      else if (answer == 2) HideObject2D(n->ref);
    }
  StoreBCntsAsEntities(result);
  // This must follow the storing, since the entity is read from the contour's owner. The height is
  // set before the entity is reported to undo, so undo sees it complete.
  for (BCnt* c = result; c; c = c->next) {
    auto* entity = static_cast<Contour2D*>(c->owner);
    if (!entity) continue;
    if (height) entity->height = *height;
    Undo_createC(entity);
  }
  Undo_closeStep();
}

// Takes over the result: it is freed whether it was empty, refused or stored, so the caller must
// not use it afterwards.
void UtilityRun::confirm(BCnt** result, ObjectList2D* const* sources, int count) {
  if (DrawBCntList(*result, 0) == 3) {
    error_message2d(815);
  } else {
    SetShownBCnts2D(*result, nullptr);
    const int answer = get_alternative_u2d(82, 0, 1, 1);
    // The shown list is withdrawn before the result is freed below; otherwise the view would keep
    // a pointer to freed contours.
    SetShownBCnts2D(nullptr, nullptr);
    if (answer == 1) store(*result, sources, count);
    else DrawBCntList(*result, 1);
  }
  FreeBCntList(result);
  RedrawDetail();
}

BCnt* BuildPickedBCnts(const ObjectList2D* picked, int closedOnly) {
  // The builder is shared, so leftovers of an earlier build are cleared first. The list is then
  // taken out of it and the caller has to free it.
  FreeBCntBuilder();
  BuildBCnts(picked, 1, closedOnly);
  return TakeBCntBuilderList();
}

BCnt* BuildPickedBCnt(const ObjectRef2D& picked) {
  // The one-node selection lives on the stack and is valid just for this call; the copy is there
  // because the node needs a pointer to a non-const reference.
  ObjectRef2D copy = picked;
  ObjectList2D node{nullptr, &copy, 0};
  return BuildPickedBCnts(&node, 0);
}

namespace {

// With an epsilon of 0.01 this gives 0.001, and the squared tolerance passed beside it is
// 0.000001.
double combine_tolerance() { return 0.1 * get_Zor_epsilon_2d(); }

// The picked closed contours, filtered: open ones are dropped.
BCnt* picked_closed(const ObjectList2D* picked) {
  BCnt* list = BuildPickedBCnts(picked, 1);
  // An open contour would have to be at least 1e10 long to stay; the zero minimums leave the other
  // tests without effect.
  FilterBCntList(&list, 1e10, 0, 0, 0);
  return list;
}

int count_of(const BCnt* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// Folds every contour of the list into a running region set by the
// operation (0 intersection, 1 union); null on failure.
int fold_contours(BCnt* list, int mode, BCntRegion** out) {
  const double x = combine_tolerance();
  BCntRegion* running = nullptr;
  int counter = -1;
  // The list must not be empty. It is taken apart here: contours are unlinked and handed on one by
  // one, and the untouched rest is freed on failure, so the caller must not use the list again.
  BCnt* first = list;
  BCnt* rest = list->next;
  first->next = nullptr;
  if (MakeSingleRegions(&first, &counter, &running)) {
    FreeBCntList(&rest);
    return 1;
  }
  while (rest) {
    BCnt* c = rest;
    rest = rest->next;
    c->next = nullptr;
    BCntRegion* single = nullptr;
    BCntRegion* next = nullptr;
    int r = MakeSingleRegions(&c, &counter, &single);
    // The operation runs from left to right: with A, B and C it is first A with B, then that
    // result with C. Both operands are freed afterwards, and the new set becomes the running one.
    if (!r) r = CombineRegionSets(x, x, x * x, x, running, single, mode, &next);
    FreeBCntRegions(&single);
    FreeBCntRegions(&running);
    if (r) {
      FreeBCntList(&rest);
      return r;
    }
    running = next;
  }
  *out = running;
  return 0;
}

}  // namespace

void CombineContours(int intersection) {
  UtilityRun run;
  for (;;) {
    ObjectList2D* picked = nullptr;
    if (SelectObjects2D(0, kKindContour, &picked) <= 0) {
      FreeSelection2D(&picked);
      return;
    }
    BCnt* list = picked_closed(picked);
    // Fewer than two closed contours leave nothing to combine, so the user is asked to select
    // again.
    if (count_of(list) < 2) {
      FreeBCntList(&list);
      FreeSelection2D(&picked);
      continue;
    }
    BCntRegion* regions = nullptr;
    if (fold_contours(list, intersection ? 0 : 1, &regions) == 0) {
      BCnt* result = nullptr;
      FlattenRegions(&regions, &result);
      run.confirm(&result, &picked, 1);
    }
    FreeBCntRegions(&regions);
    FreeSelection2D(&picked);
  }
}

namespace {

// Picks contours and groups them into regions; false when the selection
// ends the command.
bool pick_regions(int prompt, ObjectList2D** picked, BCntRegion** regions) {
  if (SelectObjects2D(prompt, kKindContour, picked) <= 0) return false;
  BCnt* list = picked_closed(*picked);
  int depth = -1;
  // A failed grouping drops its regions but still returns true, so the command goes on with the
  // next round instead of ending.
  if (list && BuildBCntRegions(&list, &depth, regions)) FreeBCntRegions(regions);
  FreeBCntList(&list);
  return true;
}

}  // namespace

void SubtractContours() {
  UtilityRun run;
  for (;;) {
    ObjectList2D* picked[2] = {nullptr, nullptr};
    BCntRegion* keep = nullptr;
    BCntRegion* remove = nullptr;
    // The second selection is not asked for when the first one ended the command.
    const bool go = pick_regions(514, &picked[0], &keep) && pick_regions(0, &picked[1], &remove);
    if (go && keep) {
      const double x = combine_tolerance();
      BCntRegion* diff = nullptr;
      if (SubtractRegionLists(x, 2 * x, x * x, x, keep, remove, &diff) == 0) {
        BCnt* result = nullptr;
        FlattenRegions(&diff, &result);
        // Both selections are passed, so the chosen fate applies to the subtracted contours as
        // well as to those they were subtracted from.
        run.confirm(&result, picked, 2);
      }
      FreeBCntRegions(&diff);
    }
    FreeBCntRegions(&keep);
    FreeBCntRegions(&remove);
    FreeSelection2D(&picked[0]);
    FreeSelection2D(&picked[1]);
    // The exit comes after the freeing, because an ended second selection still leaves the first
    // one and its regions behind.
    if (!go) return;
  }
}

void CutByContours() {
  UtilityRun run;
  for (;;) {
    ObjectList2D* picked[2] = {nullptr, nullptr};
    if (SelectObjects2D(39, kKindContour, &picked[0]) <= 0) {
      FreeSelection2D(&picked[0]);
      return;
    }
    BCnt* knives = picked_closed(picked[0]);
    if (SelectObjects2D(40, 94, &picked[1]) <= 0) {
      FreeBCntList(&knives);
      FreeSelection2D(&picked[0]);
      FreeSelection2D(&picked[1]);
      return;
    }
    // Lasts to the end of this round, so it covers building, clipping and confirming. With an
    // epsilon of 0.01 the two values are 0.0001 and 0.01.
    EngineToleranceScope tolerances(0.01 * get_Zor_epsilon_2d(), get_Zor_epsilon_2d());
    BCnt* objects = BuildPickedBCnts(picked[1], 0);
    // Unlike the knives, the objects to be cut may be open, hence closedOnly 0 and no minimum open
    // length.
    FilterBCntList(&objects, 0, 0, 0, 0);
    BCnt* inside = nullptr;
    BCnt* outside = nullptr;
    if (ClipContoursByContours(objects, knives, &inside, &outside) == 0) {
      // The outside pieces are hung behind the inside ones, so confirm shows, stores and frees
      // both as one list. With no inside piece the outside list becomes the whole result.
      BCnt** tail = &inside;
      while (*tail) tail = &(*tail)->next;
      *tail = outside;
      run.confirm(&inside, picked, 2);
    }
    FreeBCntList(&objects);
    FreeBCntList(&knives);
    FreeSelection2D(&picked[0]);
    FreeSelection2D(&picked[1]);
  }
}

}  // namespace zor2d
