// Straightening of the rounded caps that offset results carry around the
// ends of open source contours.
#include <cmath>
#include <initializer_list>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/link.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

// Removes the inside of one run of elements that all belong to the source
// point at `pos`; true when the chain changed.
bool StraightenOneRun(BCnt* c, const BCnt* source, double pos) {
  const double ta = T().tolAccuracy;
  auto atEnd = [&](const BCntElement* e) {
    return std::fabs(e->paramOut - pos) < ta && (!e->linkOut || e->linkOut == source);
  };
  auto atStart = [&](const BCntElement* e) {
    return std::fabs(e->paramIn - pos) < ta && (!e->linkIn || e->linkIn == source);
  };
  for (BCntElement* first = c->first; first; first = first->next) {
    if (!atEnd(first)) continue;
    BCntElement* last = first;
    int vertices = 1;
    while (last->next && atStart(last->next)) {
      last = last->next;
      ++vertices;
    }
    if (vertices > 2) {
      for (BCntElement* e = first->next; e != last;) {
        BCntElement* n = e->next;
        ContourFree(e);
        e = n;
      }
      first->next = last;
      last->prev = first;
      last->arcDir = 0;
      last->kind = 1;
      return true;
    }
    if (vertices == 2 && last->arcDir) {
      last->arcDir = 0;
      last->kind = 1;
      return true;
    }
  }
  return false;
}

}  // namespace

void OffsetIIStraightenCaps(const BCnt* sources, BCnt* results) {
  for (const BCnt* s = sources; s; s = s->next) {
    if (s->closed || !s->first || !s->first->next) continue;
    const double L = s->last ? s->last->cumLength : ChainLength(s->first);
    for (double pos : {0.0, L}) {
      for (BCnt* c = results; c; c = c->next) {
        for (int guard = 0; guard < 100000 && c->first; ++guard) {
          if (!StraightenOneRun(c, s, pos)) break;
          UpdateBCnt(c);
        }
      }
    }
  }
}
