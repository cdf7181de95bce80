#pragma once
// The contour link matrix: which contours of the builder's list bound the
// same region and lie close enough for the tool to meet on its way along
// another. A square table of signed bytes over the list, cell [i][j] at
// i * n + j, contours addressed by their ids (positions in the list).
#include <cstdint>

#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Cell [i][j]: orientation(i) when j lies inside i, -orientation(i) when
// outside, 0 on the diagonal and for open or empty contours. A contour that
// lies wholly on another's boundary shows error 315 and loses its elements.
// Null for an empty list, a single contour or a failed allocation (the
// counts are set then). The caller frees the matrix with FreeLinkMatrix.
ZOR2D_API int8_t* BuildNestingMatrix(int* count, int* elements, BCnt** outer);
ZOR2D_API void FreeLinkMatrix(int8_t** matrix);
// BCntOrientation of every contour of the builder's list (free with
// FreeOrientationArray); null for an empty list.
ZOR2D_API int* BuilderBCntOrientations();
ZOR2D_API void FreeOrientationArray(int** orientations);
// Reduces the matrix to symmetric links (0 or 1) between contours that
// bound the same region.
ZOR2D_API void GroupNestingRegions(int8_t* matrix, int n, const int* orientations);
// Unlinks contours whose extents are more than `distance` apart.
ZOR2D_API void UnlinkDistantContours(const BCnt* list, int8_t* matrix, int n, double distance);
// Unlinks two islands that a tool of radius R passes between.
ZOR2D_API void UnlinkPassableIslands(const BCnt* list, int8_t* matrix, const int* orientations,
                                     int n, double radius);
ZOR2D_API int ContoursLinked(const BCnt* a, const BCnt* b, const int8_t* matrix, int n);
ZOR2D_API void PruneNestingByThirdContour(int8_t* matrix, int n);
ZOR2D_API void LabelNestingGroups(int n, const int8_t* matrix, uint8_t* labels);

}  // namespace zor2d
