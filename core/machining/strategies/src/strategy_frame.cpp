// The work files of the layer-based strategies and the scallop step of the
// surface strategies.
#include "strategies/strategy_frame.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/messages.h"

namespace {

constexpr int kErrScallopAboveRadius = 601;
constexpr double kSmallestStep = 2.384185791015625e-07;  // 2^-22
constexpr double kFlatCurvature = 1e-7;
constexpr double kFlatRadius = 10000000.0;

}  // namespace

extern "C" {

void DeleteMillWorkFiles() {
  for (const char* name : {"cikleq.beg", "kapmah.beg", "cont.beg", "cont.end", "path.tmp", "cont.ogr"}) {
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) std::filesystem::remove(name, ec);
  }
}

double ScallopStep(double r, double h, double k, double spacing) {
  if (r < h) {
    zor_error_message(kErrScallopAboveRadius);
    h = r;
  }
  // This is the chord of a circle of radius r at height h: r = 5 and h = 0.1 give 2 * sqrt(0.99),
  // about 1.99.
  double step = 2.0 * std::sqrt(2.0 * r * h - h * h);
  if (k < 0.0) {
    double rho = std::fabs(k) < kFlatCurvature ? kFlatRadius : std::fabs(1.0 / k);
    rho = std::fmax(rho, 10.0 * h);
    // The law of cosines on the triangle with sides rho + r, rho + h and r gives the half-angle at
    // the centre of curvature; s is the sagitta of that arc on the circle of radius rho.
    const double s = (1.0 - ((h + rho) * (h + rho) + (2.0 * r + rho) * rho) / (2.0 * (rho + r) * (h + rho))) * rho;
    const double chord = 2.0 * std::sqrt(2.0 * s * rho - s * s);
    step = std::sqrt(16.0 / 3.0 * s * s + chord * chord);
  }
  // Written as a negated test so that a NaN step also falls back to 5% of the spacing.
  if (!(step >= kSmallestStep)) step = 0.05 * spacing;
  return step;
}

}  // extern "C"
