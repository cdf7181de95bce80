/*
 * Turns a row of 3D points into polynomial coefficients in two layers. The script-facing handler
 * unpacks its untyped argument slots, gathers the points into plain vectors and calls the public
 * fit function, which passes them to the kernel's mBezFitPoints and converts the four control
 * points of each returned segment. A refusal travels back as nullopt and reaches the script as
 * error flag 1. Scripts can call the handler once the registration function has added its row to
 * the interpreter's call table.
 */
#include "splfit/splfit.h"

#include <cstdlib>
#include <iterator>

#include "base/entry_table.h"
#include "kernel/mbezfit.h"
#include "zsl/zsl.h"

namespace splfit {
namespace {

// Frees the fitting result (three arrays and the array that holds them) on every exit.
struct FitResult {
  double** xyz = nullptr;
  int count = 0;
  ~FitResult() {
    if (!xyz) return;
    for (int k = 0; k < 3; ++k) std::free(xyz[k]);
    std::free(xyz);
  }
};

}  // namespace

std::optional<std::array<std::vector<double>, 3>> FitPathByBezier(const double* x, const double* y, const double* z,
                                                                  int n, double tolerance) {
  // Written as a negation so that a NaN tolerance is refused too; tolerance < 0 would let it pass.
  if (!x || !y || !z || n <= 1 || !(tolerance >= 0)) return std::nullopt;
  const std::vector<double> cx(x, x + n), cy(y, y + n), cz(z, z + n);
  const double* const coords[3] = {cx.data(), cy.data(), cz.data()};
  FitResult fit;
  mBezFitPoints(coords, n, tolerance, &fit.xyz, &fit.count);
  if (!fit.xyz || fit.count <= 0 || fit.count % 4 != 0) return std::nullopt;
  std::array<std::vector<double>, 3> out;
  for (auto& v : out) v.resize(size_t(fit.count));
  for (int s = 0; s < fit.count; s += 4) {
    double p[3][4];
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 4; ++j) p[k][j] = fit.xyz[k][s + j];
    // Squared distance between the first two control points over all three coordinates, so that
    // one decision holds for x, y and z alike. The limit 1e-13 below is a distance of about
    // 3.2e-7.
    const double d2 = (p[0][1] - p[0][0]) * (p[0][1] - p[0][0]) + (p[1][1] - p[1][0]) * (p[1][1] - p[1][0]) +
                      (p[2][1] - p[2][0]) * (p[2][1] - p[2][0]);
    for (int k = 0; k < 3; ++k) {
      double* c = p[k];
      if (d2 < 1e-13) {  // a degenerate inner point: the straight cubic between the ends
        c[1] = c[0] + (c[3] - c[0]) / 3;
        c[2] = c[3] - (c[3] - c[0]) / 3;
      }
      // The Bernstein form expanded in s = 1 - t. Control values 0, 1, 2, 3 give a = 0, b = 0, c =
      // -3, d = 3: s = 1 yields 0, the start, and s = 0 yields 3, the end.
      out[size_t(k)][size_t(s)] = c[0] - 3 * c[1] + 3 * c[2] - c[3];
      out[size_t(k)][size_t(s + 1)] = 3 * (c[1] - 2 * c[2] + c[3]);
      out[size_t(k)][size_t(s + 2)] = 3 * (c[2] - c[3]);
      out[size_t(k)][size_t(s + 3)] = c[3];
    }
  }
  return out;
}

namespace {

int ApprPathCall(void** a) {
  ZslArray* in[3] = {static_cast<ZslArray*>(a[0]), static_cast<ZslArray*>(a[1]), static_cast<ZslArray*>(a[2])};
  const int n = *static_cast<int32_t*>(a[3]);
  const double tolerance = *static_cast<double*>(a[4]);
  ZslArray* out[3] = {static_cast<ZslArray*>(a[5]), static_cast<ZslArray*>(a[6]), static_cast<ZslArray*>(a[7])};
  int32_t& m = *static_cast<int32_t*>(a[8]);
  int32_t& err = *static_cast<int32_t*>(a[9]);
  for (ZslArray* arr : in)
    if (n > arr->count) ErrMes(0);  // a path longer than its arrays stops the run silently
  std::vector<double> xyz[3];
  // Elements are tagged records, not packed doubles, so the reals are picked out one by one. A
  // negative n copies nothing and is refused by the fit.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < std::max(n, 0); ++i) xyz[k].push_back(in[k]->elements[i].v.r);
  const auto fit = FitPathByBezier(xyz[0].data(), xyz[1].data(), xyz[2].data(), n, tolerance);
  if (!fit) {
    // Leaves before M# and the output arrays are touched, so they keep their earlier contents.
    err = 1;
    return 1;
  }
  const int count = int((*fit)[0].size());
  for (int k = 0; k < 3; ++k) {
    // SetArraySize rounds up, 40 coefficients giving 64 elements, so M# and not the array length
    // tells how many are valid.
    if (out[k]->count < count) SetArraySize(out[k], count, ZSL_REAL);
    for (int i = 0; i < count; ++i) out[k]->elements[i].v.r = (*fit)[size_t(k)][size_t(i)];
  }
  m = count;
  err = 0;
  return 1;
}

// Ten letter pairs, one for each slot a[0] to a[9]; they must change together with the casts in
// the handler.
const ZslCallEntry kRows[] = {{"APPRPATH", "arararvivrarararvivi", ApprPathCall}};

}  // namespace
}  // namespace splfit

extern "C" void RegisterSplfit(void) { ZSL_AddCallTable(splfit::kRows, int(std::size(splfit::kRows))); }

// The core's script runs add the fitter's row by name: the core cannot
// link the fitter, which links the core.
extern "C" int SplfitRegisterEntries(void) {
  ZorRegisterEntry("RegisterSplfit", reinterpret_cast<void*>(&RegisterSplfit));
  return 1;
}
