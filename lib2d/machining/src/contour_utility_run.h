#pragma once
// One run of a contour utility command: the question what becomes of the
// source objects is asked at the first stored result and its answer kept.
#include "contour/records.h"

struct ObjectList2D;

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

}  // namespace zor2d
