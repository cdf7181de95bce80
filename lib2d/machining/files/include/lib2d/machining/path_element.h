#pragma once
// The stored part of a machining contour element as the toolpath files carry
// it: punch shape blocks of the text form and contour and move chains of the
// binary form. z and every other field of an element are not stored.
#include <vector>

namespace zor2d {

struct PathElement {
  int kind = 0;      // 0 start point, 1 line, 2 arc
  int arc_mark = 0;  // +1 or -1 on arcs (the arc's sense), 0 on lines
  int id = 0;        // in a toolpath's move chain: the move code
  double x = 0.0;    // end point
  double y = 0.0;
  double cx = 0.0;   // arc centre
  double cy = 0.0;
  double radius = 0.0;

  friend bool operator==(const PathElement&, const PathElement&) = default;
};

using PathElementChain = std::vector<PathElement>;

}  // namespace zor2d

struct BCntElement;

namespace zor2d {

// The stored fields of a machining contour's element chain, in chain order.
PathElementChain PathChainFromBCnt(const BCntElement* first);
// A new element chain of the contour engine holding the elements (z and
// the other fields 0); 0, or 8 when out of memory (nothing is left allocated).
int PathChainToBCnt(const PathElementChain& chain, BCntElement** first);

}  // namespace zor2d
