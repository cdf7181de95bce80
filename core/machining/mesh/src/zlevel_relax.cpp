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

namespace {

// The turn at the start of step k: with c the previous significant step
// and d the vector from its start to the end of step k, c.y d.x - c.x d.y.
double TurnAt(const Zlevel& z, int n, int k) {
  int p = (k + n - 1) % n;
  for (int m = 0; m < n && z.TraceAux2[p] <= z.Tol; ++m) p = (p + n - 1) % n;
  const int e = (k + 1) % n;
  const double cx = z.TraceX[(p + 1) % n] - z.TraceX[p], cy = z.TraceY[(p + 1) % n] - z.TraceY[p];
  const double dx = z.TraceX[e] - z.TraceX[p], dy = z.TraceY[e] - z.TraceY[p];
  return cy * dx - cx * dy;
}

double TraceStepLength(const Zlevel& z, int n, int k) {
  const int e = (k + 1) % n;
  return Octagonal(z.TraceX[e] - z.TraceX[k], z.TraceY[e] - z.TraceY[k]);
}

// After rows b .. c (c = b or the row after it) moved: the lengths of the
// steps touching them and the turns of every row whose value depends on
// them; *significant keeps the number of significant steps.
void RelaxStepsAround(Zlevel& z, int n, int b, int c, int* significant) {
  const int steps[3] = {(b + n - 1) % n, b, c};
  for (int s = 0; s < (c == b ? 2 : 3); ++s) {
    const int k = steps[s];
    // The step from row 0 closes the polygon and is not counted.
    if (k != 0 && z.TraceAux2[k] > z.Tol) --*significant;
    z.TraceAux2[k] = TraceStepLength(z, n, k);
    if (k != 0 && z.TraceAux2[k] > z.Tol) ++*significant;
  }
  if (*significant <= 0) return;
  // From the start of the run of short steps ending before b to the first
  // significant step after c.
  int first = (b + n - 1) % n, m = 0;
  while (m++ < n && z.TraceAux2[(first + n - 1) % n] <= z.Tol) first = (first + n - 1) % n;
  int last = (c + 1) % n;
  m = 0;
  while (m++ < n && z.TraceAux2[last] <= z.Tol) last = (last + 1) % n;
  const int span = (last - first + n) % n + 1;
  for (int q = 0; q < span; ++q) z.TraceAux1[(first + q) % n] = TurnAt(z, n, (first + q) % n);
  for (int q = span - 2; q >= 0; --q) {
    const int k = (first + q) % n;
    if (z.TraceAux2[k] <= z.Tol) z.TraceAux1[k] = z.TraceAux1[(k + 1) % n];
  }
}

// Sides whose crossings lie on x-lines (their positions run along y), and
// the direction of the low side along a side's line.
bool OnXLine(int side) { return side == 1 || side == 3; }
double LowDir(int side) { return side == 2 || side == 3 ? 1.0 : -1.0; }

double& PosRef(Zlevel& z, int k) { return OnXLine(z.TraceSide[k]) ? z.TraceY[k] : z.TraceX[k]; }
double Fixed(const Zlevel& z, int k) { return OnXLine(z.TraceSide[k]) ? z.TraceX[k] : z.TraceY[k]; }

// Where the line through P and Q crosses a grid line (x = f for an
// x-line, else y = f): the position along it; false when parallel.
bool CrossGridLine(double px, double py, double qx, double qy, bool onX, double f, double* pos) {
  const double du = onX ? qx - px : qy - py;
  if (std::fabs(du) < 1e-300) return false;
  *pos = onX ? py + (f - px) * (qy - py) / du : px + (f - py) * (qx - px) / du;
  return true;
}

// The extent of cell (i, j) along the axis of an x-line (y) or a y-line (x).
double ClampToCell(const Zlevel& z, int i, int j, bool onX, double v) {
  const double lo = onX ? z.YNodes[j] : z.XNodes[i], hi = onX ? z.YNodes[j + 1] : z.XNodes[i + 1];
  return std::fmin(std::fmax(v, lo), hi);
}

// The pairs of sides (b, c) at which the trace cuts a cell corner, and the
// diagonal cell that b enters when it is carried around that corner.
struct CornerPair {
  int sb, sc, di, dj;
};
constexpr CornerPair kCornerPairs[] = {{3, 0, -1, 1}, {1, 2, 1, -1}, {0, 1, -1, -1}, {2, 3, 1, 1}};

// The corner move of row b and the row c after it, when the trace cuts a
// cell corner, a neighbour closes the staircase and each companion lies
// beyond the other row's line. The straight line from the row before b to
// the row after c decides: crossing both lines beyond the corner node, b
// is carried around the node onto c's line (in the diagonal cell) and c
// onto b's line, each within the companion that came with its line and
// within its cell; crossing both on this side, each row slides along its
// own line within the rectangle of the two; otherwise both go to the node.
// False when the move does not apply.
bool CornerMove(Zlevel& z, int n, int b) {
  const int c = (b + 1) % n, p = (b + n - 1) % n, q = (c + 1) % n;
  const int sb = z.TraceSide[b], sc = z.TraceSide[c], sp = z.TraceSide[p], sq = z.TraceSide[q];
  const CornerPair* pair = nullptr;
  for (const CornerPair& cp : kCornerPairs)
    if (cp.sb == sb && cp.sc == sc) pair = &cp;
  if (!pair || !((sp == sb || sq == sc) && (sp == sc || sq == sb))) return false;
  const double fb = Fixed(z, b), fc = Fixed(z, c), lb = LowDir(sb), lc = LowDir(sc);
  const double lowB = z.TraceLower[b], lowC = z.TraceLower[c];
  if (!((lowB - fc) * lb > 0 && (lowC - fb) * lc > 0)) return false;
  const int ni = z.TraceI[b] + pair->di, nj = z.TraceJ[b] + pair->dj;
  if (ni < 0 || nj < 0 || ni >= z.NX || nj >= z.NY) return false;
  const bool onB = OnXLine(sb), onC = OnXLine(sc);
  double sB = 0, sC = 0;  // the crossings with b's line and with c's line
  const bool okB = CrossGridLine(z.TraceX[p], z.TraceY[p], z.TraceX[q], z.TraceY[q], onB, fb, &sB);
  const bool okC = CrossGridLine(z.TraceX[p], z.TraceY[p], z.TraceX[q], z.TraceY[q], onC, fc, &sC);
  const bool beyondB = okB && (sB - fc) * lb > 0, beyondC = okC && (sC - fb) * lc > 0;
  if (beyondB && beyondC) {
    if ((sB - lowB) * lb > 0) sB = lowB;
    if ((sC - lowC) * lc > 0) sC = lowC;
    sB = ClampToCell(z, z.TraceI[c], z.TraceJ[c], onB, sB);
    sC = ClampToCell(z, ni, nj, onC, sC);
    if ((sB - fc) * lb > 0 && (sC - fb) * lc > 0) {
      // b onto c's line in the diagonal cell, c onto b's former line.
      z.TraceI[b] = ni;
      z.TraceJ[b] = nj;
      z.TraceSide[b] = sc;
      z.TraceSide[c] = sb;
      z.TraceX[b] = onC ? fc : sC;
      z.TraceY[b] = onC ? sC : fc;
      z.TraceX[c] = onB ? fb : sB;
      z.TraceY[c] = onB ? sB : fb;
      z.TraceLower[b] = lowC;
      z.TraceLower[c] = lowB;
      return true;
    }
  } else if (okB && okC && !beyondB && !beyondC) {
    double& pb = PosRef(z, b);
    double& pc = PosRef(z, c);
    pb = std::fmin(std::fmax(sB, std::fmin(pb, fc)), std::fmax(pb, fc));
    pc = std::fmin(std::fmax(sC, std::fmin(pc, fb)), std::fmax(pc, fb));
    return true;
  }
  PosRef(z, b) = fc;
  PosRef(z, c) = fb;
  return true;
}

}  // namespace

// Step lengths and the turns at the start of each significant step.
void Zlevel::RelaxSteps() {
  const int n = TraceCount - 1;
  for (int k = 0; k < n; ++k) TraceAux2[k] = TraceStepLength(*this, n, k);
  for (int k = 0; k < n; ++k) TraceAux1[k] = TurnAt(*this, n, k);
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
  // The steps after row 0 decide whether the line is kept: the step from
  // row 0 closes the polygon over the others.
  int significant = 0;
  for (int k = 1; k < n; ++k) significant += TraceAux2[k] > Tol;
  for (int pass = 0; pass < 11 && significant > 0; ++pass) {
    bool moved = false, justMoved = false;
    for (int b = 0; b < n && significant > 0; ++b) {
      // The row after a two-row move waits for the next pass.
      if (justMoved || TraceAux1[b] >= 0.0) {
        justMoved = false;
        continue;
      }
      const int c = (b + 1) % n;
      const double bx = TraceX[b], by = TraceY[b], cx = TraceX[c], cy = TraceY[c];
      if (CornerMove(*this, n, b)) {
        justMoved = true;
        if (TraceX[b] == bx && TraceY[b] == by && TraceX[c] == cx && TraceY[c] == cy) continue;
        RelaxStepsAround(*this, n, b, c, &significant);
      } else {
        // The nearest rows before and after b whose steps are significant.
        int pr = (b + n - 1) % n, nx = c;
        for (int m = 0; m < n && TraceAux2[pr] <= Tol; ++m) pr = (pr + n - 1) % n;
        for (int m = 0; m < n && TraceAux2[(nx + n - 1) % n] <= Tol && nx != pr; ++m) nx = (nx + 1) % n;
        RelaxPlainMove(b, pr, nx);
        if (TraceX[b] == bx && TraceY[b] == by) continue;
        RelaxStepsAround(*this, n, b, b, &significant);
      }
      moved = true;
    }
    if (!moved) break;
  }
  if (significant <= 0) {
    TraceCount = 0;
    return 0;
  }
  RecomputeTraceIndex();
  return 0;
}

}  // namespace zor::mesh
