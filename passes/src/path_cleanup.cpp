/*
 * Reworks a finished path in place, working on its linked elements and their codes.
 * SimplifyPathLinks marks superfluous moves between cuts by overwriting their codes and then
 * unlinks them in a second sweep. ReplacePathRunsByOffset finds runs of points and has RewriteRun
 * swap each for its offset, joined by -4 moves where the offset falls apart. PathConvertMarks
 * turns codes -1 to -5 into -6 to -10 with heights, so run after the offset step it converts those
 * joining moves too.
 */
#include "passes/path_cleanup.h"

#include <cmath>

#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/tolerances.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRemove = -2000;       // removed without trace
constexpr int kRemoveRapid = -1000;  // removed; the next kept element becomes the rapid

bool IsRunMove(int c) { return c == -1 || c == -3 || c == -4 || c == -6 || c == -8 || c == -9; }
bool IsPointMove(int c) { return c >= 0 && c <= 100; }

// Both ends are included, and to must be reachable from from, as the loop has no other stop.
void Mark(BCntElement* from, BCntElement* to, int code) {
  for (BCntElement* e = from;; e = e->next) {
    e->id = code;
    if (e == to) break;
  }
}

// Of several moves in a run only the last matters, so all before it is marked. For codes -1, -5,
// -3, -5 the first two go and -3, -5 stay. A run that ends where the element before it stands
// leads nowhere and is marked whole.
void CloseRun(BCntElement* start, BCntElement* end, int state) {
  int moves = 0;
  BCntElement* lastMove = nullptr;
  for (BCntElement* e = start;; e = e->next) {
    if (IsRunMove(e->id)) {
      ++moves;
      lastMove = e;
    }
    if (e == end) break;
  }
  const double px = start->prev ? start->prev->x : 0.0;
  const double py = start->prev ? start->prev->y : 0.0;
  const bool backHome =
      start->prev && std::hypot(px - end->x, py - end->y) < gEngineTol.tolAccuracy;
  if (moves >= 2 && lastMove != start) Mark(start, lastMove->prev, state);
  if (backHome) Mark(start, end, state);
}

void RelinkLast(BCnt* path) {
  BCntElement* e = path->first;
  while (e && e->next) e = e->next;
  path->last = e;
}

// A record moves the anchor ahead of an older runEnd. RewriteRun needs runEnd behind the anchor in
// the chain, because it cuts out everything between them.
bool Follows(const BCntElement* from, const BCntElement* to) {
  for (const BCntElement* e = from; e; e = e->next)
    if (e == to) return true;
  return false;
}

// Rewrites the run anchor..runEnd by its offset; `after` receives the
// element that followed the run.
int RewriteRun(BCntElement* anchor, BCntElement* runEnd, double distance,
               BCntElement** after, int* status) {
  *after = runEnd->next;
  BCntElement* copy = nullptr;
  if (CopyBCntElementRange(anchor, runEnd, &copy)) return 1;
  BCnt* list = nullptr;
  if (AddBCnt(&list, 0, copy, nullptr, 0)) {
    FreeBCntElements(&copy);
    return 1;
  }
  list->last = LastElement(list->first);
  BCnt* result = nullptr;
  int st = zor::contour::Offset({.distance = distance,
                                 .step = distance,
                                 .mode = zor::contour::Mode::PlainThreePasses,
                                 .levels = 1,
                                 .corners = {0.99 * kPi, 0.0}},
                                gEngineTol.tolFar, &list, &result);
  FreeBCntList(&list);
  // Up to here only a copy was used, so a failure leaves the path untouched. kOffsetNoResult is no
  // failure: the run is then removed without a replacement.
  if (st != 0 && st != kOffsetNoResult) {
    FreeBCntList(&result);
    return st;
  }
  *status = st;
  while (result && (!result->first || !result->last)) {
    BCnt* h = result;
    result = result->next;
    h->next = nullptr;
    FreeBCnt(h);
  }
  for (BCnt* c = result; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) {
      e->id = 1;
      e->kind = 1;
    }
  BCntElement* joined = result ? result->first : nullptr;
  if (result) {
    // Each further contour is put in front of the chain so far, whose first element becomes the -4
    // move to it: contours A, B, C end up as C, B, A. Clearing first and last hands the elements
    // over, so freeing the result list leaves them alone.
    for (BCnt* c = result->next; c; c = c->next) {
      if (!c->first) continue;
      joined->id = -4;
      joined->kind = 2;
      joined->arcDir = 0;
      BCntElement* tail = LastElement(c->first);
      tail->next = joined;
      joined->prev = tail;
      joined = c->first;
      c->first = c->last = nullptr;
    }
    result->first = result->last = nullptr;
  }
  // Take the run's points out and put the offset in their place.
  BCntElement* old = anchor->next;
  runEnd->next = nullptr;
  anchor->next = *after;
  if (*after) (*after)->prev = anchor;
  if (old != *after) FreeBCntElements(&old);
  // The anchor stays as the start of the run with its own position, so the offset's first element
  // is dropped; a single element leaves nothing to insert.
  if (joined && joined->next) {
    BCntElement* rest = joined->next;
    rest->prev = nullptr;
    joined->next = nullptr;
    FreeBCntElements(&joined);
    BCntElement* tail = LastElement(rest);
    anchor->next = rest;
    rest->prev = anchor;
    tail->next = *after;
    if (*after) (*after)->prev = tail;
  } else {
    FreeBCntElements(&joined);
  }
  FreeBCntList(&result);
  return 0;
}

}  // namespace

void SimplifyPathLinks(BCnt* path) {
  if (!path || !path->first) return;
  int state = 0;
  BCntElement* runStart = nullptr;
  BCntElement* runEnd = nullptr;
  for (BCntElement* e = path->first; e; e = e->next) {
    const int c = e->id;
    if (state == 0) {
      if (c >= 0 || c == -10) continue;
      runStart = runEnd = e;
      state = (c == -1 || c == -6) ? kRemoveRapid : kRemove;
    } else if (c >= -9 && c <= -1) {
      runEnd = e;
    } else {
      CloseRun(runStart, runEnd, state);
      state = 0;
    }
  }
  if (state != 0) {
    // A run still open at the end of the path: only its last rapid stays.
    BCntElement* keep = nullptr;
    if (state == kRemoveRapid)
      for (BCntElement* e = runStart; e; e = e->next)
        if (e->id == -1 || e->id == -6) keep = e;
    for (BCntElement* e = runStart; e; e = e->next)
      if (e != keep) e->id = state;
  }
  int removedCode = 0;  // code of the element removed just before, 0 after a kept one
  for (BCntElement* e = path->first; e;) {
    BCntElement* next = e->next;
    if (e->id <= kRemoveRapid) {
      if (e->prev) e->prev->next = next;
      else path->first = next;
      if (next) next->prev = e->prev;
      removedCode = e->id;
      // FreeBCntElements frees a whole chain, so the element is cut off from its successors first.
      e->next = nullptr;
      FreeBCntElements(&e);
    } else {
      // The removed run began with a rapid, which its successor takes over: in the run -1, -5, -3
      // the kept -3 becomes -1, while a kept -8 becomes -6.
      if (removedCode == kRemoveRapid) e->id = (e->id >= -5) ? -1 : -6;
      removedCode = 0;
    }
    e = next;
  }
  RelinkLast(path);
}

// The anchor is the element before a run and survives it. In -1, 0, 0, -1 the second -1 triggers
// the rewrite and then anchors the next run; points before the first anchor stay as they are. A
// failure returns at once with earlier runs already replaced; otherwise the result is the status
// of the last run.
int ReplacePathRunsByOffset(BCnt* path, double distance) {
  if (!path || !path->first) return 0;
  RelinkLast(path);
  BCntElement* anchor = nullptr;
  BCntElement* runEnd = nullptr;
  int status = 0;
  for (BCntElement* e = path->first; e;) {
    BCntElement* next = e->next;
    bool rewrite = false;
    if (IsPointMove(e->id)) {
      runEnd = e;
      rewrite = (next == nullptr);
    } else if (e->id > 1000) {
      // The element after a record (an arc's end point) is never part of a run.
      anchor = e->next;
      if (!anchor) break;
      next = anchor->next;
    } else if (!anchor || anchor == e->prev || anchor->id > 100) {
      anchor = e;
    } else {
      rewrite = true;
    }
    if (rewrite && anchor && runEnd && anchor != runEnd && Follows(anchor, runEnd)) {
      BCntElement* after = nullptr;
      int runStatus = 0;
      if (int st = RewriteRun(anchor, runEnd, distance, &after, &runStatus)) {
        RelinkLast(path);
        return st;
      }
      status = runStatus;
      anchor = after;
      runEnd = nullptr;
    }
    e = next;
  }
  RelinkLast(path);
  return status;
}

// Not repeatable: a kind 0 becomes 1, and a second call would make it 4. The first -5 after
// another mark gets z1, later ones z2, so -1, -5, -5 becomes -6 at z1, -10 at z1, -10 at z2.
void PathConvertMarks(BCnt* path, double z1, double z2) {
  if (!path) return;
  int n = 0;
  for (BCntElement* e = path->first; e; e = e->next) {
    if (e->kind == 1) e->kind = 4;
    else if (e->kind == 2) e->kind = 6;
    else if (e->kind == 0) e->kind = 1;
    switch (e->id) {
      case -5:
        e->id = -10;
        e->z = (n == 0) ? z1 : z2;
        ++n;
        break;
      case -4: e->id = -9; e->z = z2; n = 0; break;
      case -3: e->id = -8; e->z = z1; n = 0; break;
      case -2: e->id = -7; e->z = z2; n = 0; break;
      case -1: e->id = -6; e->z = z1; n = 0; break;
      default:
        if (e->id >= 0) e->z = z2;
        break;
    }
  }
}

void ReplaceElementKind(BCnt* contour, int fromKind, int toKind) {
  if (!contour) return;
  for (BCntElement* e = contour->first; e; e = e->next)
    if (e->kind == fromKind) e->kind = toKind;
}

// Takes over q and sets it to null. If p has elements, q's head is freed; if p is empty, p's head
// is freed and replaced, so other pointers to these heads go stale.
void AppendPath(BCnt** p, BCnt** q) {
  if (!q || !*q) return;
  if (!*p) {
    *p = *q;
  } else if (!(*p)->first) {
    FreeBCnt(*p);
    *p = *q;
  } else {
    BCntElement* tail = LastElement((*p)->first);
    tail->next = (*q)->first;
    if ((*q)->first) (*q)->first->prev = tail;
    (*p)->last = LastElement(tail);
    (*q)->first = (*q)->last = nullptr;
    FreeBCnt(*q);
  }
  *q = nullptr;
}
