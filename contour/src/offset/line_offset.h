#pragma once
// The offset of a straight segment: its direction, the direction of its
// offset (turned when the two ends lie at different distances) and the
// offset's end points. One set of expressions for the offset itself and the
// checks that rebuild one of its lines, so both get the same bits.
#include <cmath>

#include "contour/records.h"
#include "geom_util.h"
#include "offset_stages.h"

struct LineOffset {
  double ux, uy;  // the segment's direction ((1, 0) for one of no length)
  double vx, vy;  // the offset's direction
  double startX, startY, endX, endY;
  double length;  // the segment's length (Dist from -> to)
};

// The offset of from->to to its right by dA at from and dB at to.
// `chord`, where given, is Dist(from, to), taken before.
__attribute__((always_inline)) inline LineOffset OffsetLine(const BCntElement* from,
                                                            const BCntElement* to, double dA,
                                                            double dB,
                                                            const double* chord = nullptr) {
  const double ta = cgeom::T().tolAccuracy;
  double L = chord ? *chord : cgeom::Dist(from->x, from->y, to->x, to->y);
  double ux = 1, uy = 0;
  if (L > 0) {
    ux = (to->x - from->x) / L;
    uy = (to->y - from->y) / L;
  }
  double vx = ux, vy = uy;
  if (std::fabs(dA - dB) > ta && L > 0) {
    double w = dB - dA, h = std::sqrt(w * w + L * L), c = L / h, s = w / h;
    vx = ux * c + uy * s;
    vy = uy * c - ux * s;
  }
  double nx = vy, ny = -vx;
  return {ux,
          uy,
          vx,
          vy,
          from->x + dA * nx,
          from->y + dA * ny,
          to->x + dB * nx,
          to->y + dB * ny,
          L};
}

// The distance a vertex of the source is offset by.
inline double VertexDistance(const BCntElement* e) {
  return gOffsetII.distanceMode ? e->param : gOffsetII.layerDistance;
}

// The same shrunken by the margin the junction check keeps (at least tolFar).
inline double ShrunkenVertexDistance(const BCntElement* e) {
  return std::fmax(VertexDistance(e) - 1.7 * cgeom::T().tolAccuracy, cgeom::T().tolFar);
}
