/*
 * Copies a contour between the linked BCntElement list and a PathElementChain, element by element
 * in order.
 */
#include "lib2d/machining/path_element.h"

#include "contour/records.h"

namespace zor2d {

PathElementChain PathChainFromBCnt(const BCntElement* first) {
  PathElementChain out;
  for (const BCntElement* e = first; e; e = e->next)
    out.push_back({e->kind, e->arcDir, e->id, e->x, e->y, e->cx, e->cy, e->radius});
  return out;
}

// The caller owns the list in first. A failed append frees what was built and returns 8; an empty
// chain gives null and 0.
int PathChainToBCnt(const PathElementChain& chain, BCntElement** first) {
  *first = nullptr;
  BCntElement* cursor = nullptr;
  for (const PathElement& p : chain) {
    if (AddBCntElement(&cursor, p.id, p.kind, p.arc_mark, p.x, p.y, 0.0, p.cx, p.cy, p.radius, 0.0, 0.0, 0.0, 0.0)) {
      FreeBCntElements(first);
      return 8;
    }
    if (!*first) *first = cursor;
  }
  return 0;
}

}  // namespace zor2d
