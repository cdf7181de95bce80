#pragma once
// Milling along one contour of the drawing with the cutter centre on the
// contour line, from a start point or a lead-in element to an end point
// or a lead-out element, with or without the machine's cutter radius
// compensation.
struct Contour2D;
struct DetailPoint;
struct Element2D;

namespace zor2d {

// The passes on the contour line into the open text toolpath: the path
// along the contour copy from the start (a point or the lead-in) to the
// end, the compensation switched at the given elements (side 0 left, 1
// right, -1 none); entry type 1 descends from the work point. Nonzero on
// success.
int WriteCentreContourPasses(const DetailPoint* start, const Element2D* leadIn, const Contour2D* leadInContour,
                             const Contour2D* copy, const DetailPoint* end, const Element2D* leadOut,
                             const Contour2D* leadOutContour, double directionX, double directionY,
                             const Element2D* compensationOn, const Element2D* compensationOff, int entryType,
                             double workX, double workY, int side);

// CheckCor is forced off when the lead-in or the lead-out is not picked.
int CentreCheckCorrection(int approach, int retreat, int checkCor);

}  // namespace zor2d

extern "C" int ContourMillingCommand(int);
// The same milling with a cylindrical cutter of its own, a shorter
// dialogue, the contour as picked and no compensation side; no command
// group calls it.
extern "C" int CylinderContourMillingCommand(int);
