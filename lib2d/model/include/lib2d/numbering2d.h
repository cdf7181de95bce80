#pragma once
// Numbering of a detail's objects while a stream is written: element,
// contour, text and dimension numbers live in their selection state, point
// numbers in their id, record numbers in the record.
#include "lib2d/detail.h"

// Step s > 0 numbers contours, elements, texts and dimensions s, 2s, 3s ...
// in list order; step 0 clears the numbers, the point ids and the record
// numbers. Returns the step.
int RenumberDetailEntities(Detail* d, int step);
// Point ids 0, then 1 for the ends of every element (or of marked ones).
void MarkReferencedPoints(Detail* d);
void MarkPointsOfMarkedElements(Detail* d);
// Numbers the marked points 1, 2, 3 ... in table order.
void NumberMarkedPoints(Detail* d);
// Numbers only the objects whose selection state is not 0, 1, 2, 3 ...
void NumberMarkedObjects(Detail* d);
// Numbers the records of the numbered objects 1, 2, 3 ...; a record
// shared by several keeps its first number.
void NumberRecords(Detail* d);
