// Pass module C: one planned cut (lead-in, the stretch of the contour
// between the lead positions, lead-out) written into the path as coded
// moves.
#include "contour/alloc.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_c_internal.h"
#include "passes/path_accumulator.h"

namespace {

int MoveTo(const BCntElement* e) {
  return e->arcDir != 0 ? PathAddElement(e, 1) : PathAddXY(e->x, e->y, 1);
}

// Moves to `e`, or to O when e passes the lead-out position. True when the
// walk stops here.
int StretchMove(const BCntElement* e, double outPos, double ox, double oy, bool* stop) {
  const double ta = gEngineTol.tolAccuracy;
  *stop = e->cumLength > outPos - ta;
  if (e->cumLength <= outPos) return MoveTo(e);
  if (e->arcDir == 0) return PathAddXY(ox, oy, 1);
  BCntElement part = *e;
  part.x = ox;
  part.y = oy;
  return PathAddElement(&part, 1);
}

int LeadInMoves(const BCnt* c, const BCntElement* leadIn, bool plunged) {
  const int firstMark = leadIn->id;
  const bool loop = (firstMark == 8 || firstMark == -8) && leadIn->next;
  if (loop) {
    const double mx = (leadIn->x + leadIn->next->x) / 2, my = (leadIn->y + leadIn->next->y) / 2;
    const double r = std::hypot(leadIn->x - mx, leadIn->y - my);
    if (PathAddArc(mx, my, r, leadIn->z, firstMark < 0 ? -1 : 1)) return 1;
  }
  if (leadIn->next && firstMark != 3 && !loop && !plunged && PathAddM2()) return 1;
  for (const BCntElement* e = leadIn->next; e; e = e->next) {
    const BCntElement* p = e->prev;
    if (p->id == 3) {
      if (p->prev && (p->prev->id == 8 || p->prev->id == -8)) {
        if (PathAddXY(e->x, e->y, 1)) return 1;
      } else if (PathAddM5(p->x, p->y) || PathAddM5(e->x, e->y)) {
        return 1;
      }
      continue;
    }
    if (p->id == 1 && PathAddMarker((c->id & 2) ? 707 : 708)) return 1;
    if (MoveTo(e)) return 1;
  }
  return 0;
}

int StretchMoves(const BCnt* c, double inPos, double outPos) {
  const double ta = gEngineTol.tolAccuracy;
  double ox, oy;
  PointAtLength(c->first, outPos, &ox, &oy, nullptr);
  bool stop = false;
  const BCntElement* e = c->first->next;
  if (std::fabs(outPos - inPos) <= ta || outPos <= inPos) {
    // Over the contour's start point, or once round.
    for (; e; e = e->next)
      if (e->cumLength >= inPos + ta && MoveTo(e)) return 1;
    e = c->first->next;
  } else {
    while (e && e->cumLength < inPos + ta) e = e->next;
  }
  for (; e && !stop; e = e->next)
    if (StretchMove(e, outPos, ox, oy, &stop)) return 1;
  return 0;
}

int LeadOutMoves(const BCntElement* leadOut) {
  for (const BCntElement* e = leadOut; e; e = e->next) {
    if (e->prev && e->prev->id == 1 && PathAddMarker(800)) return 1;
    if (MoveTo(e)) return 1;
  }
  return 0;
}

}  // namespace

int PathFromContour(const BCnt* c, int* first, const BCntElement* leadIn, double inPos,
                    const BCntElement* leadOut, double outPos, BCnt** path) {
  const PassModuleCState& s = gPassC;
  const bool noPierce = !(s.cutFlags & (1 | 16));
  // A closed contour's end is its start: a lead at the end position is a
  // lead at 0, so that the cut still goes once round.
  const double len = ChainLength(c->first), ta = gEngineTol.tolAccuracy;
  if (c->closed && inPos >= len - ta) inPos = 0;
  int st = 0;
  bool plunged = false;
  if (*first) {
    st = PathPointsBegin(path);
    if (!st) st = PathAddM1(leadIn->x, leadIn->y);
    if (!st && noPierce) {
      st = PathAddM2();
      plunged = true;
    }
  } else if (s.jumps == 1) {
    st = PathAddXY(leadIn->x, leadIn->y, 1);
  } else {
    st = noPierce ? PathAddM4(leadIn->x, leadIn->y) : PathAddM3(leadIn->x, leadIn->y);
  }
  *first = 0;
  if (!st) st = LeadInMoves(c, leadIn, plunged);
  if (!st) st = StretchMoves(c, inPos, outPos);
  if (!st) st = LeadOutMoves(leadOut);
  if (st) {
    PathPointsFree(path);
    return kPassCPathFailed;
  }
  return 0;
}
