#pragma once
// The tool's path along one drawing contour, written into the text
// toolpath its caller has opened: an optional approach (a point, an
// element or a contour), the contour's members walked from the entry in
// the direction the pick chooses (lines as end points, arcs as a middle
// point and an end point, splines approximated by lines and arcs), the
// cutter radius compensation switched at given elements, and an optional
// retract.
struct Contour2D;
struct DetailPoint;
struct Element2D;

namespace zor2d {

struct ContourPathEnds {
  const DetailPoint* point = nullptr;
  const Element2D* element = nullptr;
  const Contour2D* contour = nullptr;
};

struct ContourPathRequest {
  ContourPathEnds entry;  // the approach
  const Contour2D* contour = nullptr;
  ContourPathEnds exit;  // the retract
  double pickX = 0, pickY = 0;  // chooses the direction on closed contours
  const Element2D* compensationOn = nullptr;
  const Element2D* compensationOff = nullptr;
  int approachForm = 0;  // 1 descend from the descent point, 0 through the safe heights
  double descentX = 0, descentY = 0;
  int compensationKind = -1;  // 0 writes 705, 1 706, other 700
};

// 1 when the path was written; 0 when it could not be (message 807 for an
// entry off the contour; none for a spline in an approach or retract
// contour, a failed approximation or a buffer that could not be had).
int WriteContourPath2D(const ContourPathRequest& r);
// How often a walk over the contour from its start point stands at the
// point (within the 2D tolerance), the start point counted when the
// contour's ends coincide.
int CountContourVisits(const Contour2D* contour, const DetailPoint* entry, const DetailPoint* point);

}  // namespace zor2d
