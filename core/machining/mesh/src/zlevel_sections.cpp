// The Z-level sections: the seed scan over the grid, the contour tracer
// that follows a section line from cell to cell (with the corner rules
// for a crossing that lands on a node) and the hand-over of the lines.
#include <cmath>

#include "mesh/zlevel.h"
#include "mesh/machining_threads.h"

namespace zor::mesh {

namespace {

// An index entry with its visited mark undone.
int Unmark(int v) { return v < -5 ? -10 - v : v; }

}  // namespace

// Gets the samples of one grid edge from two neighbouring index entries: entries 4 and 7 give
// samples 4 to 6. Unmark comes first because a traced edge holds -10 - v, so a marked 4 reads -14
// and still yields 4.
void Zlevel::EdgeSampleRange(int i, int j, int flag, int* first, int* last) {
  const int* idx = flag == 0 ? XLineFirst[i] : YLineFirst[j];
  const int e = flag == 0 ? j : i;
  *first = Unmark(idx[e]);
  *last = Unmark(idx[e + 1]) - 1;
  // Equal entries mean an edge without samples. Callers must test last >= first before using
  // either value as an index.
  if (*last < *first) *last = -1;
}

// Fills the shared EdgeS and EdgeZ with the start node, the samples and the end node, so even an
// edge without samples gives one segment. Every call overwrites the previous profile. The arrays
// keep spare room, so loops must stop at EdgeCount and not at EdgeS.count. Returns 1 when they
// cannot grow.
int Zlevel::BuildEdgeProfile(int* i, int* j, int flag) {
  int first = 0, last = 0;
  EdgeSampleRange(*i, *j, flag, &first, &last);
  EdgeFirst = first;
  const int samples = last >= first ? last - first + 1 : 0;
  const int need = samples + 2;
  if (need > EdgeS.count) {
    const int grown = need + 10;
    if (DoubleArrayGrow(EdgeS, grown) || DoubleArrayGrow(EdgeZ, grown)) return 1;
  }
  if (flag == 0) {
    EdgeS[0] = YNodes[*j];
    EdgeZ[0] = NodeZ[*i][*j];
    for (int s = 0; s < samples; ++s) {
      EdgeS[s + 1] = XLineS[*i][first + s];
      EdgeZ[s + 1] = XLineZ[*i][first + s];
    }
    EdgeS[samples + 1] = YNodes[*j + 1];
    EdgeZ[samples + 1] = NodeZ[*i][*j + 1];
  } else {
    EdgeS[0] = XNodes[*i];
    EdgeZ[0] = NodeZ[*i][*j];
    for (int s = 0; s < samples; ++s) {
      EdgeS[s + 1] = YLineS[*j][first + s];
      EdgeZ[s + 1] = YLineZ[*j][first + s];
    }
    EdgeS[samples + 1] = XNodes[*i + 1];
    EdgeZ[samples + 1] = NodeZ[*i + 1][*j];
  }
  EdgeCount = need;
  return 0;
}

// Must run before SideProfile, NextExit or LowerCompanion, which take their cell from these
// members and not from arguments.
void Zlevel::SetCellBounds(int i, int j) {
  CellI = i;
  CellJ = j;
  CellX0 = XNodes[i];
  CellX1 = XNodes[i + 1];
  CellY0 = YNodes[j];
  CellY1 = YNodes[j + 1];
}

// The profile of a side of the current cell: 0 bottom, 1 right, 2 top,
// 3 left.
int Zlevel::SideProfile(int side) {
  // The right and top sides are the left and bottom edges of the next column and row, so
  // neighbouring cells read the same stored edge and a segment index is valid in both.
  int i = CellI, j = CellJ;
  switch (side) {
    case 0: return BuildEdgeProfile(&i, &j, 1);
    case 1: ++i; return BuildEdgeProfile(&i, &j, 0);
    case 2: ++j; return BuildEdgeProfile(&i, &j, 1);
    default: return BuildEdgeProfile(&i, &j, 0);
  }
}

// The count is also the index of the edge's last segment: 3 samples make 5 points and segments 0
// to 3. CornerResolve uses it that way when the node is at the end of the entered side.
int Zlevel::EdgeSampleCount(int along, int line, int edge) {
  int first = 0, last = 0;
  if (along == 0)
    EdgeSampleRange(line, edge, 0, &first, &last);
  else
    EdgeSampleRange(edge, line, 1, &first, &last);
  return last >= first ? last - first + 1 : 0;
}

// The height of an arm at a node: its sample nearest the node, or its far
// node when the edge has no samples. along 0: edge `edge` of x-line
// `line`; along 1: edge `edge` of y-line `line`.
double Zlevel::ArmHeight(int line, int along, int edge, bool fromStart) {
  // With fromStart the node is the start of the edge, so its nearest sample is the first one and
  // the far node is edge + 1; otherwise both are mirrored.
  int first = 0, last = 0;
  if (along == 0) {
    EdgeSampleRange(line, edge, 0, &first, &last);
    if (last >= first) return XLineZ[line][fromStart ? first : last];
    return fromStart ? NodeZ[line][edge + 1] : NodeZ[line][edge];
  }
  EdgeSampleRange(edge, line, 1, &first, &last);
  if (last >= first) return YLineZ[line][fromStart ? first : last];
  return fromStart ? NodeZ[edge + 1][line] : NodeZ[edge][line];
}

namespace {

// One arm of a node and where the trace goes when it is the first below.
struct Arm {
  bool present;   // the arm's condition holds
  bool fails;     // marked 10: ends the trace when present
  int line, along, edge;
  bool fromStart;
  bool cellOk;    // the cell's own condition
  int ci, cj, side;
  int segAlong, segLine, segEdge;  // the side's edge, for its last segment; segAlong -1: segment 0
};

}  // namespace

// Carries the trace through a node, with corners 0 to 3 running counterclockwise from the lower
// left. Three arms are tried counterclockwise, and the first one below SectionZ decides the next
// cell and side. For corner 0 of cell (3, 2) these lead to cell (2, 2) by its right side, (2, 1)
// by its top and (3, 1) by its left. Returns 10 when no arm qualifies.
int Zlevel::CornerResolve(int* i0, int* j0, int corner, int* nextSide, int* nextI, int* nextJ, int* nextK) {
  const int i = *i0, j = *j0;
  Arm arms[3];
  switch (corner) {
    case 0:
      arms[0] = {i > 0, false, j, 1, i - 1, false, true, i - 1, j, 1, -1, 0, 0};
      arms[1] = {true, j == 0, i, 0, j - 1, false, i > 0, i - 1, j - 1, 2, 1, j, i - 1};
      arms[2] = {true, false, j, 1, i, true, true, i, j - 1, 3, 0, i, j - 1};
      break;
    case 1:
      arms[0] = {j > 0, false, i + 1, 0, j - 1, false, true, i, j - 1, 2, 1, j, i};
      arms[1] = {true, i >= NX - 1, j, 1, i + 1, true, j > 0, i + 1, j - 1, 3, 0, i + 1, j - 1};
      arms[2] = {true, false, i + 1, 0, j, true, true, i + 1, j, 0, -1, 0, 0};
      break;
    case 2:
      arms[0] = {i < NX - 1, false, j + 1, 1, i + 1, true, true, i + 1, j, 3, 0, i + 1, j};
      arms[1] = {true, j >= NY - 1, i + 1, 0, j + 1, true, i < NX - 1, i + 1, j + 1, 0, -1, 0, 0};
      arms[2] = {true, false, j + 1, 1, i, false, true, i, j + 1, 1, -1, 0, 0};
      break;
    default:
      arms[0] = {j < NY - 1, false, i, 0, j + 1, true, true, i, j + 1, 0, -1, 0, 0};
      arms[1] = {true, i == 0, j + 1, 1, i - 1, false, j < NY - 1, i - 1, j + 1, 1, -1, 0, 0};
      arms[2] = {true, false, i, 0, j, false, true, i - 1, j, 2, 1, j + 1, i - 1};
      break;
  }
  // The order of the arms matters: the second one ends the trace at the grid border that the third
  // would cross, which is why the third has no border test of its own.
  for (const Arm& a : arms) {
    if (!a.present) continue;
    if (a.fails) return 10;
    if (!a.cellOk) continue;
    if (ArmHeight(a.line, a.along, a.edge, a.fromStart) >= SectionZ) continue;
    *nextI = a.ci;
    *nextJ = a.cj;
    *nextSide = a.side;
    *nextK = a.segAlong < 0 ? 0 : EdgeSampleCount(a.segAlong, a.segLine, a.segEdge);
    return 0;
  }
  return 10;
}

// Walks the cell boundary counterclockwise from the side after the entry and leaves at the first
// segment that reaches a height below SectionZ. The entry side itself comes last, as n == 4.
// Returns 0 with the next cell, side and segment, 1 when a profile cannot be built and 10 when
// there is no way out.
int Zlevel::NextExit(int* side, int* k, int* nextI, int* nextJ, int* nextK, int* nextSide, double* x, double* y) {
  const int entry = *side, entryK = *k;
  for (int n = 1; n <= 4; ++n) {
    const int s = (entry + n) % 4;
    if (SideProfile(s)) return 1;
    int exitK = -1;
    // Counterclockwise means rising positions on the bottom and right sides but falling ones on
    // the top and left, hence the two scan directions. Back on the entry side, entryK ends the
    // scan, so the trace cannot leave through the segment it came in by.
    if (s <= 1) {
      const int limit = n == 4 ? entryK : EdgeCount - 1;
      for (int q = 0; q < limit && exitK < 0; ++q)
        if (EdgeZ[q + 1] < SectionZ) exitK = q;
    } else {
      const int limit = n == 4 ? entryK : -1;
      for (int q = EdgeCount - 2; q > limit && exitK < 0; --q)
        if (EdgeZ[q] < SectionZ) exitK = q;
    }
    if (exitK < 0) continue;
    const int q = exitK;
    const double dz = EdgeZ[q + 1] - EdgeZ[q];
    // Linear first estimate: heights 10 and 8 at positions 0 and 1 with the section at 9.5 give
    // 0.25. A flat segment takes its start, avoiding a division by zero.
    double p = dz != 0.0 ? EdgeS[q] + (SectionZ - EdgeZ[q]) * (EdgeS[q + 1] - EdgeS[q]) / dz : EdgeS[q];
    // Refine between the sample below the section and the other one.
    const int lo = s <= 1 ? q + 1 : q, hi = s <= 1 ? q : q + 1;
    const bool onX = s == 1 || s == 3;  // an x-line: positions are y
    const double fixed = s == 0 ? CellY0 : s == 1 ? CellX1 : s == 2 ? CellY1 : CellX0;
    int flag = onX ? 0 : 1;
    double a0 = onX ? fixed : EdgeS[lo], b0 = onX ? EdgeS[lo] : fixed, za = EdgeZ[lo];
    double a1 = onX ? fixed : EdgeS[hi], b1 = onX ? EdgeS[hi] : fixed, zb = EdgeZ[hi];
    double ex = onX ? fixed : p, ey = onX ? p : fixed, ez = 0.0, level = SectionZ;
    EdgeBisect(&flag, &a0, &b0, &za, &a1, &b1, &zb, &ex, &ey, &ez, &level);
    p = onX ? ey : ex;
    const double start = EdgeS[0], end = EdgeS[EdgeCount - 1];
    // A crossing exactly on an end node is pushed inwards by a tenth of the segment, at most ZEps,
    // so that it counts as an ordinary side crossing. The corner rules below are left for a
    // position that still is not strictly inside.
    const double move = std::fmin(0.1 * (EdgeS[q + 1] - EdgeS[q]), ZEps);
    if (p == start) p += move;
    else if (p == end) p -= move;
    *x = onX ? fixed : p;
    *y = onX ? p : fixed;
    // Leaving cell (4, 2) by side 1 enters cell (5, 2) by side 3. Both are the same grid edge, so
    // q carries over unchanged. The new cell may lie outside the grid; TraceSection tests that
    // before using it.
    if (p > start && p < end) {
      static const int di[4] = {0, 1, 0, -1}, dj[4] = {-1, 0, 1, 0};
      *nextI = CellI + di[s];
      *nextJ = CellJ + dj[s];
      *nextSide = (s + 2) % 4;
      *nextK = q;
      return 0;
    }
    // The crossing is a node of the cell.
    static const int cornerAtStart[4] = {0, 1, 3, 0}, cornerAtEnd[4] = {1, 2, 2, 3};
    const int corner = p <= start ? cornerAtStart[s] : cornerAtEnd[s];
    int ci = CellI, cj = CellJ;
    return CornerResolve(&ci, &cj, corner, nextSide, nextI, nextJ, nextK);
  }
  return 10;
}

// The mark -10 - v is its own inverse: 0 becomes -10 and back, 7 becomes -17 and back. The last
// entry of each line only bounds the last edge and is never marked.
void Zlevel::UndoVisitedMarks() {
  for (int i = 0; i <= NX; ++i)
    for (int j = 0; j <= NY; ++j) {
      if (j < NY && XLineFirst[i][j] <= -9) XLineFirst[i][j] = -10 - XLineFirst[i][j];
      if (i < NX && YLineFirst[j][i] <= -9) YLineFirst[j][i] = -10 - YLineFirst[j][i];
    }
}

// Adds its lines to the front of *list and raises *count, so the caller must set both beforehand.
// Without a grid both stay untouched and the result is 0.
int Zlevel::ZLevelSections(double z, int* count, ZLevelLine** list) {
  if (!NodeZ || !XLineFirst || !YLineFirst) return 0;  // no grid: nothing to cut
  const double level = z + DropGrid().Allowance;
  // With a level of 5 and Tol 0.01 the trace runs at 5.0075, its companions at 4.9925, and the
  // band spans 4.98 to 5.02.
  SectionZ = level + 0.75 * Tol;
  BandTop = level + 2 * Tol;
  BandBottom = level - 2 * Tol;
  LowerZ = level - 0.75 * Tol;
  DropGrid().SetLevelBand(DropQuery(), level);
  // A section does not start where the last query of another height
  // ended: its lines are the same whatever was cut before.
  DropQuery().LastColumn = DropQuery().LastRow = -1;
  ++SectionCount;
  int rc = 0;
  for (int i = 0; i < NX && rc == 0; ++i) {
    for (int j = 0; j < NY && rc == 0; ++j) {
      for (int flag = 0; flag < 2 && rc == 0; ++flag) {
        // Seeds are sought on the left side (flag 0) and the bottom side (flag 1) of each cell,
        // outer grid lines excepted, and only if the node where the scan starts is above the
        // section.
        if (flag == 0 ? (i == 0 || NodeZ[i][j] <= SectionZ) : (j == 0 || NodeZ[i + 1][j] <= SectionZ)) continue;
        int ii = i, jj = j;
        if ((rc = BuildEdgeProfile(&ii, &jj, flag))) break;
        const int n = EdgeCount;
        for (int s = 0; s + 1 < n; ++s) {
          // Bottom edges are scanned from their far node. Both kinds of seed then fall from high
          // to low along the scan, which puts the low side on the left of the trace as it enters
          // the cell.
          const int k = flag == 0 ? s : n - 2 - s;
          // The profile is rebuilt by every trace: read the seed afresh.
          if ((rc = BuildEdgeProfile(&ii, &jj, flag))) break;
          const bool seed = flag == 0 ? EdgeZ[k] >= SectionZ && EdgeZ[k + 1] < SectionZ
                                      : EdgeZ[k] < SectionZ && EdgeZ[k + 1] >= SectionZ;
          if (!seed) continue;
          // The mark covers the whole edge, not one crossing. It is tested for each seed because a
          // trace that produced no line has marked the edge too.
          if ((flag == 0 ? XLineFirst[i][j] : YLineFirst[j][i]) < 0) continue;
          const int t = TraceSection(i, j, flag, k);
          // The seed lay on a node and nothing was marked, so the next crossing of this edge may
          // still start a trace.
          if (t == -2) continue;
          if (t != 0) {
            rc = t;
            break;
          }
          if (CurrentLine) {
            CurrentLine->Z = SectionZ;
            CurrentLine->Next = *list;
            *list = CurrentLine;
            ++*count;
            CurrentLine = nullptr;
            break;
          }
        }
      }
    }
  }
  // Runs after failures too, and before Clear_Setka, while the index tables still exist. The next
  // height needs them unmarked.
  UndoVisitedMarks();
  if (rc != 0) {
    // One failed trace discards the whole section, including anything the caller had in *list, and
    // the grid with it.
    delete *list;
    *list = nullptr;
    Clear_Setka();
  }
  return rc;
}

// Follows one line from its seed until it returns to the seed's cell and side, then turns the rows
// into CurrentLine. A result of 0 may come without a line; -2 rejects the seed and -1 means a stop
// was asked for.
int Zlevel::TraceSection(int i, int j, int flag, int k) {
  SetCellBounds(i, j);
  int ii = i, jj = j;
  if (BuildEdgeProfile(&ii, &jj, flag)) return 1;
  const double dz = EdgeZ[k + 1] - EdgeZ[k];
  const double p0 = dz != 0.0 ? EdgeS[k] + (SectionZ - EdgeZ[k]) * (EdgeS[k + 1] - EdgeS[k]) / dz : EdgeS[k];
  int side = flag == 1 ? 0 : 3;
  {
    const int lo = flag == 0 ? k + 1 : k, hi = flag == 0 ? k : k + 1;
    const double fixed = flag == 0 ? CellX0 : CellY0;
    int along = flag == 0 ? 0 : 1;
    double a0 = flag == 0 ? fixed : EdgeS[lo], b0 = flag == 0 ? EdgeS[lo] : fixed, za = EdgeZ[lo];
    double a1 = flag == 0 ? fixed : EdgeS[hi], b1 = flag == 0 ? EdgeS[hi] : fixed, zb = EdgeZ[hi];
    double ex = flag == 0 ? fixed : p0, ey = flag == 0 ? p0 : fixed, ez = 0.0, level = SectionZ;
    EdgeBisect(&along, &a0, &b0, &za, &a1, &b1, &zb, &ex, &ey, &ez, &level);
    const double p = flag == 0 ? ey : ex;
    if (flag == 1 ? (p == CellX0 || p == CellX1) : (p == CellY0 || p == CellY1)) return -2;
    TraceCount = 0;
    if (StopAsked()) return -1;
    const int seedI = i, seedJ = j, seedSide = side;
    double x = ex, y = ey;
    for (;;) {
      // Must precede the marking below, which indexes the tables with i and j.
      if (TraceCount > 100000 || i < 0 || i >= NX || j < 0 || j >= NY) return 10;
      // Only entries by the left or bottom side are marked, since the seed scan starts nowhere
      // else. The >= 0 test keeps a second visit from turning the mark back.
      if (side == 3 && XLineFirst[i][j] >= 0) XLineFirst[i][j] = -10 - XLineFirst[i][j];
      if (side == 0 && YLineFirst[j][i] >= 0) YLineFirst[j][i] = -10 - YLineFirst[j][i];
      SetCellBounds(i, j);
      double lower = 0.0;
      if (Mode == 1 || Mode == 2) {
        double ox = 0.0, oy = 0.0;
        if (int rc = LowerCompanion(&side, &k, &x, &y, &ox, &oy)) return rc;
        lower = side == 1 || side == 3 ? oy : ox;
      }
      if (AppendTraceRow(i, j, side, k, x, y, lower)) return 1;
      // Tested after the row is appended, so the closing row repeats the seed's cell and side, as
      // RelaxCorners expects. The count test keeps the first row from closing the line at once.
      if (TraceCount > 1 && i == seedI && j == seedJ && side == seedSide) break;
      int ni = 0, nj = 0, nk = 0, ns = 0;
      if (int rc = NextExit(&side, &k, &ni, &nj, &nk, &ns, &x, &y)) return rc;
      i = ni;
      j = nj;
      k = nk;
      side = ns;
      if (StopAsked()) return -1;
    }
  }
  if (Mode == 1 || Mode == 2) RelaxCorners();
  // RelaxCorners sets the count to 0 when no significant step is left; such a line is dropped
  // without an error.
  if (TraceCount < 3) return 0;
  if (int rc = RefinePolygon()) return rc;
  if (VertexReduce(0.5 * Tol, &PointCount, &Points)) return 1;
  return BuildSectionLine();
}

int Zlevel::AppendTraceRow(int i, int j, int side, int k, double x, double y, double lower) {
  // The smallest of the seven lengths counts, because a growth that failed halfway can leave the
  // arrays unequal.
  int room = TraceI.count;
  for (int c : {TraceJ.count, TraceSide.count, TraceIndex.count, TraceX.count, TraceY.count, TraceLower.count})
    if (c < room) room = c;
  if (TraceCount >= room) {
    const int n = TraceCount + 100;
    if (IntArrayGrow(TraceI, n) || IntArrayGrow(TraceJ, n) || IntArrayGrow(TraceSide, n) ||
        IntArrayGrow(TraceIndex, n) || DoubleArrayGrow(TraceX, n) || DoubleArrayGrow(TraceY, n) ||
        DoubleArrayGrow(TraceLower, n))
      return 1;
  }
  TraceI[TraceCount] = i;
  TraceJ[TraceCount] = j;
  TraceSide[TraceCount] = side;
  TraceIndex[TraceCount] = k;
  TraceX[TraceCount] = x;
  TraceY[TraceCount] = y;
  TraceLower[TraceCount] = lower;
  ++TraceCount;
  return 0;
}

}  // namespace zor::mesh
