// Corner relaxation of a traced section: at every crossing the place on
// its side line where the cutter drops below the lower height (its lower
// companion), and after the line has closed the concave corners of the
// traced polygon straightened towards the low side within those places.
#include <cmath>

#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

double Octagonal(double dx, double dy) {
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  return (ax + ay + 0.41421356 * std::fabs(ax - ay)) * 0.70710678;
}

}  // namespace

int Zlevel::LowerCompanion(int* side, int* k, double* x, double* y, double* outX, double* outY) {
  const int s = *side;
  const bool onX = s == 1 || s == 3;         // the side lies on an x-line: positions are y
  const bool up = s == 2 || s == 3;          // the search runs towards larger positions
  const int flag = onX ? 0 : 1;
  int line = s == 0 ? CellJ : s == 1 ? CellI + 1 : s == 2 ? CellJ + 1 : CellI;
  int edge = onX ? CellJ : CellI;
  const int edges = onX ? NY : NX;
  const double fixed = onX ? (s == 1 ? CellX1 : CellX0) : (s == 0 ? CellY0 : CellY1);
  const double c = onX ? *y : *x;
  double result = c;
  auto finish = [&](double v) {
    *outX = onX ? fixed : v;
    *outY = onX ? v : fixed;
    return 0;
  };
  double prevS = c, prevZ = SectionZ;
  int q = *k;
  for (int pass = 0; pass < 2; ++pass) {
    int li = onX ? line : edge, lj = onX ? edge : line;
    if (BuildEdgeProfile(&li, &lj, flag)) return 1;
    if (pass == 1) q = up ? 0 : EdgeCount - 2;
    for (; up ? q <= EdgeCount - 2 : q >= 0; q += up ? 1 : -1) {
      const int a = up ? q + 1 : q;
      const double aS = EdgeS[a], aZ = EdgeZ[a];
      if (aZ < LowerZ) {
        const double dz = aZ - prevZ;
        result = dz != 0.0 ? prevS + (LowerZ - prevZ) * (aS - prevS) / dz : aS;
        int f = flag;
        double a0 = onX ? fixed : aS, b0 = onX ? aS : fixed, za = aZ;
        double a1 = onX ? fixed : prevS, b1 = onX ? prevS : fixed, zb = prevZ;
        double ex = onX ? fixed : result, ey = onX ? result : fixed, ez = 0.0, level = LowerZ;
        EdgeBisect(&f, &a0, &b0, &za, &a1, &b1, &zb, &ex, &ey, &ez, &level);
        return finish(onX ? ey : ex);
      }
      if (aZ >= SectionZ) {
        const double dz = aZ - prevZ;
        const double p = dz != 0.0 ? prevS + (SectionZ - prevZ) * (aS - prevS) / dz : aS;
        double v = (p + c) / 2 + (up ? -LineTol : LineTol);
        if (up ? v < c : v > c) v = c;
        return finish(v);
      }
      prevS = aS;
      prevZ = aZ;
    }
    result = up ? EdgeS[EdgeCount - 1] : EdgeS[0];
    edge += up ? 1 : -1;
    if (edge < 0 || edge >= edges) break;
  }
  return finish(result);
}

// Step lengths and the turns at the start of each significant step.
void Zlevel::RelaxSteps() {
  const int n = TraceCount - 1;
  for (int k = 0; k < n; ++k) {
    const int e = (k + 1) % n;
    TraceAux2[k] = Octagonal(TraceX[e] - TraceX[k], TraceY[e] - TraceY[k]);
  }
  for (int k = 0; k < n; ++k) {
    // The previous significant step and the vector from its start to the
    // end of step k.
    int p = (k + n - 1) % n;
    for (int m = 0; m < n && TraceAux2[p] <= Tol; ++m) p = (p + n - 1) % n;
    const int e = (k + 1) % n;
    const double cx = TraceX[(p + 1) % n] - TraceX[p], cy = TraceY[(p + 1) % n] - TraceY[p];
    const double dx = TraceX[e] - TraceX[p], dy = TraceY[e] - TraceY[p];
    TraceAux1[k] = cy * dx - cx * dy;
  }
  // Rows inside a run of short steps take the turn of the next significant one.
  for (int k = n - 1; k >= 0; --k)
    if (TraceAux2[k] <= Tol) TraceAux1[k] = TraceAux1[(k + 1) % n];
}

// Row b slides along its side line onto the line through p and c, only
// towards the low side and never past its companion or its cell.
void Zlevel::RelaxPlainMove(int b, int p, int c) {
  const double px = TraceX[p], py = TraceY[p], qx = TraceX[c], qy = TraceY[c];
  const int i = TraceI[b], j = TraceJ[b], side = TraceSide[b];
  double& x = TraceX[b];
  double& y = TraceY[b];
  const double low = TraceLower[b];
  if (side == 1 || side == 3) {
    if (std::fabs(qx - px) < 1e-300) return;
    const double yy = py + (x - px) * (qy - py) / (qx - px);
    if (side == 3)
      y = std::fmax(y, std::fmin(std::fmin(yy, low), YNodes[j + 1]));
    else
      y = std::fmin(y, std::fmax(std::fmax(yy, low), YNodes[j]));
  } else {
    if (std::fabs(qy - py) < 1e-300) return;
    const double xx = px + (y - py) * (qx - px) / (qy - py);
    if (side == 0)
      x = std::fmin(x, std::fmax(std::fmax(xx, low), XNodes[i]));
    else
      x = std::fmax(x, std::fmin(std::fmin(xx, low), XNodes[i + 1]));
  }
}

void Zlevel::RecomputeTraceIndex() {
  const int n = TraceCount - 1;
  for (int k = 0; k < n; ++k) {
    const int side = TraceSide[k];
    SetCellBounds(TraceI[k], TraceJ[k]);
    if (SideProfile(side)) continue;
    const double pos = side == 1 || side == 3 ? TraceY[k] : TraceX[k];
    TraceIndex[k] = -1;
    for (int q = 0; q + 1 < EdgeCount; ++q)
      if (EdgeS[q] <= pos && pos <= EdgeS[q + 1]) {
        TraceIndex[k] = q;
        break;
      }
  }
  TraceI[n] = TraceI[0];
  TraceJ[n] = TraceJ[0];
  TraceSide[n] = TraceSide[0];
  TraceIndex[n] = TraceIndex[0];
  TraceX[n] = TraceX[0];
  TraceY[n] = TraceY[0];
  TraceLower[n] = TraceLower[0];
}

int Zlevel::RelaxCorners() {
  const int n = TraceCount - 1;  // the last row repeats row 0
  if (n < 6) return 0;
  if (DoubleArrayResize(TraceAux1, TraceCount) || DoubleArrayResize(TraceAux2, TraceCount)) return 1;
  RelaxSteps();
  auto anySignificant = [&] {
    for (int k = 0; k < n; ++k)
      if (TraceAux2[k] > Tol) return true;
    return false;
  };
  if (!anySignificant()) {
    TraceCount = 0;
    return 0;
  }
  for (int pass = 0; pass < 11; ++pass) {
    bool moved = false;
    for (int b = 0; b < n; ++b) {
      if (TraceAux1[b] >= 0.0) continue;
      // The nearest rows before and after b whose steps are significant.
      int p = (b + n - 1) % n, c = (b + 1) % n;
      for (int m = 0; m < n && TraceAux2[p] <= Tol; ++m) p = (p + n - 1) % n;
      for (int m = 0; m < n && TraceAux2[(c + n - 1) % n] <= Tol && c != p; ++m) c = (c + 1) % n;
      const double ox = TraceX[b], oy = TraceY[b];
      RelaxPlainMove(b, p, c);
      if (TraceX[b] != ox || TraceY[b] != oy) moved = true;
    }
    RelaxSteps();
    if (!anySignificant()) {
      TraceCount = 0;
      return 0;
    }
    if (!moved) break;
  }
  RecomputeTraceIndex();
  return 0;
}

}  // namespace zor::mesh
