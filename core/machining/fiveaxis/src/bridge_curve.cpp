/*
 * Builds control points of a bridge between two curve ends: four for a single cubic, seven when it
 * must pass through a point.
 */
#include "fiveaxis/bridge_curve.h"

#include <cmath>

namespace zor::fiveaxis {
namespace {

Point3d add(Point3d a, double k, Point3d b) { return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z}; }
Point3d sub(Point3d a, Point3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Point3d a) { return std::hypot(a.x, a.y, a.z); }
// The unit vector along a; a itself when it has no length.
Point3d unit(Point3d a) {
  const double n = length(a);
  return n > 0 ? Point3d{a.x / n, a.y / n, a.z / n} : a;
}

}  // namespace

int bridge_control_points(const BridgeEnds& b, double k1, double k2, const Point3d* through, double eps,
                          std::vector<Point3d>& out) {
  out.clear();
  if (length(sub(b.e1, b.e2)) <= eps) return kBridgeEndsMeet;
  if (through == nullptr) {
    // k1 and k2 scale the end derivatives as given, so their lengths shape the bridge too.
    out = {b.e1, add(b.e1, k1, b.d1), add(b.e2, k2, b.d2), b.e2};
    return 0;
  }
  const Point3d M = *through;
  if (length(sub(M, b.e1)) <= eps || length(sub(M, b.e2)) <= eps) return kBridgeThroughAtEnd;
  // All four arms share this length: with M 30 from e1, each is 10. The arms at M are opposite, so
  // both halves meet there without a kink.
  const double d = length(sub(M, b.e1)) * 0.3333333333333333;
  out = {b.e1,
         add(b.e1, d, unit(b.d1)),
         add(M, d, unit(sub(b.e1, b.e2))),
         M,
         add(M, d, unit(sub(b.e2, b.e1))),
         add(b.e2, d, unit(b.d2)),
         b.e2};
  return 0;
}

}  // namespace zor::fiveaxis
