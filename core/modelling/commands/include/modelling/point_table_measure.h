#pragma once
// Measured points (probed on a part, imported as polylines) brought onto
// the model surface, first by three point pairs, then by a least-squares
// fit to their feet on the surface; the deviations shown and written as a
// ".otc" table beside the model file.
#include <string>

#include "model/entity_data.h"

namespace zor::modelling {

struct DeviationStats {
  int n = 0;  // points whose foot was found
  double mean = 0, deviation = 0, minimum = 0, maximum = 0, negative = 0, positive = 0;
};

// The signed deviation of A from the surface from the foot parameters
// (u, v) (refined from them); false when no foot is found.
bool SignedDeviation(const SurfaceData* s, const double A[3], double* u, double* v, double* d);
DeviationStats DeviationStatistics(const SurfaceData* s, int n, const double* A, double* U, double* V);
// The table's text: the header line and one line per point.
std::string PointTableText(const SurfaceData* s, int n, const double* A, double* U, double* V);

}  // namespace zor::modelling

extern "C" {

// The command of the measurement utility panel.
int MeasurePointTable();
// The feet of the n points A on the surface into B, (U, V); first: each
// foot searched afresh. 1 when all were found.
int ProjectPointsToSurface(Obj3D* surface, int n, const double* A, double* B, double* U, double* V, int first);
int ShowDeviationStats(Obj3D* surface, int n, const double* A, double* U, double* V);
int WritePointTableFile(Obj3D* surface, int n, const double* A, double* U, double* V);

}  // extern "C"
