#pragma once
// The spline-fitting extension: APPRPATH fits a path of 3D points by a chain
// of cubic segments within a tolerance and gives every segment as the
// coefficients a, b, c, d of a s^3 + b s^2 + c s + d per coordinate, s
// running from 1 at the segment's start to 0 at its end.
#include <array>
#include <optional>
#include <vector>

#include "splfit/export.h"

extern "C" {
// Adds APPRPATH(XIN, YIN, ZIN, N#, TOL, XOUT, YOUT, ZOUT, M#, ERR#) to the
// interpreter's call table.
SPLFIT_API void RegisterSplfit(void);
// Offers RegisterSplfit to the core under its name (the host calls it).
SPLFIT_API int SplfitRegisterEntries(void);
}

namespace splfit {

// The coefficients of the fitted segments per coordinate, four per segment;
// nullopt for fewer than two points, a negative tolerance or a fitting
// result that is not made of whole segments.
SPLFIT_API std::optional<std::array<std::vector<double>, 3>> FitPathByBezier(const double* x, const double* y, const double* z,
                                                                  int n, double tolerance);

}  // namespace splfit
