#pragma once
// One run of a contour utility command: the question what becomes of the
// source objects is asked at the first stored result and its answer kept.
#include <vector>

#include "contour/records.h"

struct Contour2D;
struct ObjectList2D;
struct ObjectRef2D;

namespace zor2d {

struct UtilityRun {
  bool asked = false;
  int answer = 3;  // 1 delete, 2 hide, 3 keep
  const double* height = nullptr;  // given: the height of every stored contour
  int source_answer();
  // Shows the result, asks question 82 and, on yes, stores it with the
  // sources' fate in one undo step; frees the result.
  void confirm(BCnt** result, ObjectList2D* const* sources, int count);
  // Stores without asking about the result.
  void store(BCnt* result, ObjectList2D* const* sources, int count);
};

// The machining contours of the picked objects (exact arcs).
BCnt* BuildPickedBCnts(const ObjectList2D* picked, int closedOnly);
// The machining contour of one picked object.
BCnt* BuildPickedBCnt(const ObjectRef2D& picked);

// The offset distance of a contour by its stored width: half of it, or
// 0.1 when it stores none.
double WidthOffsetDistance(const Contour2D* contour);
// The corners of the stock blank around the contours grown by the margins:
// method 0 the extents, 1 the turned box (whole degrees) of the smallest
// area. false when the list holds nothing or Esc was pressed.
bool StockBlankCorners(BCnt* list, double dx, double dy, int method, double (&x)[4], double (&y)[4]);
// How often the boundary segments touch each cell of the grid (row-major,
// nx by ny; cells outside it are not counted).
std::vector<unsigned char> GridCellCounts(double x0, double y0, double s, const BCntElement* rows,
                                          const BCntElement* columns, int nx, int ny);

}  // namespace zor2d
