#pragma once
// Points at positions of a chain and nearest points, searched from a hint
// or with a point the caller placed already.
#include "contour/point_relations.h"

// PointAtLength, searched from `hint`, an element of the chain near the position
// (null: its start); the answer does not depend on the hint, only the time.
void PointAtLengthFrom(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                       double* y, BCntElement** element);
// PointAtLengthFrom, the start angle of the arc it lands on taken from or
// left in `kept`, which serves one chain only; a point `known` (where given)
// holds taken rather than placed again, which leaves `kept` as it was.
void PointAtLengthKeeping(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                          double* y, BCntElement** element, ArcAngleKept* kept,
                          const ArcPointsKnown* known = nullptr);
// PointAtLengthFrom, a point `known` holds taken rather than placed again.
void PointAtLengthKnowing(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                          double* y, BCntElement** element, const ArcPointsKnown& known);
// PointAtLengthFrom, a point `known` holds (where given) taken as it is.
void PointAtLengthOf(const BCntElement* chain, const BCntElement* hint, double s, double* x,
                     double* y, BCntElement** element, const ArcPointsKnown* known);
// NearestPointOnContour, the search bounded by the distance to `hint`, an element of the
// chain (null: none); the answer does not depend on the hint.
void NearestPointOnContourFrom(double x, double y, const BCntElement* chain,
                               const BCntElement* hint, double* dist, double* px, double* py,
                               double* pos, BCntElement** element);

struct MonotoneNode;

// PointInContour for many points against one chain that stands unchanged
// while they are asked: the chain's extents and monotone pieces are found
// once rather than for every point, the answers the same.
class PointInChain {
 public:
  explicit PointInChain(const BCntElement* chain);
  ~PointInChain();
  PointInChain(const PointInChain&) = delete;
  PointInChain& operator=(const PointInChain&) = delete;
  // PointInContour(x, y, chain).
  int Inside(double x, double y) const;

 private:
  const BCntElement* chain_;
  double xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
  MonotoneNode* nodes_ = nullptr;
  const MonotoneNode* lastNode_ = nullptr;
};
