/*
 * Does plane vector arithmetic on Point2D and sets the tolerances by which the solvers that
 * include it judge points as coincident and lengths as zero.
 */
#pragma once
// Small vector helpers and the tolerances shared by the drafting solvers.
#include <cmath>

#include "lib2d/detail.h"

namespace zor2d::solver {

// The tolerances are single-precision constants compared in double.
inline constexpr double kTol3 = static_cast<float>(0.001);
inline constexpr double kTol4 = static_cast<float>(0.0001);
inline constexpr double kTol5 = static_cast<float>(0.00001);
inline constexpr double kTol5b = static_cast<float>(9.999999e-6);
inline constexpr double kTol6 = static_cast<float>(0.000001);
inline constexpr double kEps = static_cast<float>(1.1920929e-7);

inline Point2D add(const Point2D& a, const Point2D& b) { return {a.x + b.x, a.y + b.y}; }
inline Point2D sub(const Point2D& a, const Point2D& b) { return {a.x - b.x, a.y - b.y}; }
inline Point2D mul(const Point2D& a, double k) { return {a.x * k, a.y * k}; }
inline double dot(const Point2D& a, const Point2D& b) { return a.x * b.x + a.y * b.y; }
// Positive when b lies counterclockwise from a: (1, 0) and (0, 1) give 1. If a has length 1, this
// is the signed distance of b from the line along a.
inline double cross(const Point2D& a, const Point2D& b) { return a.x * b.y - a.y * b.x; }
inline double len(const Point2D& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double dist(const Point2D& a, const Point2D& b) { return len(sub(a, b)); }
// Turned by +90 degrees.
inline Point2D perp(const Point2D& a) { return {-a.y, a.x}; }
// a + k b
inline Point2D along(const Point2D& a, const Point2D& b, double k) { return {a.x + k * b.x, a.y + k * b.y}; }
// Tests a square box, not a distance: offsets of 0.9 tol on both axes pass although the points are
// 1.27 tol apart.
inline bool near_both(const Point2D& a, const Point2D& b, double tol) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

}  // namespace zor2d::solver
