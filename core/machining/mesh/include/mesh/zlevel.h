#pragma once
// The object behind the Z-level (waterline) strategy: the cutter surface
// grid over the triangle model of the machined surfaces, the Z-level grid
// computed from it (cutter heights at the nodes of a regular XY grid plus
// extra samples along the grid lines), the tolerances derived from the
// accuracy and the working storage of the section tracer; with the result
// lines the sections are handed out in.
#include <cstdint>

#include "mesh/mesh_grid.h"

namespace zor::mesh {

// The elements of a section line as they are first built: per element a
// radius (0 straight, positive: centre to the right of the travel), A, B
// (start point, or the arc's centre) and C, D (end point, or the arc's
// start and end angles).
class ZLevelSegments {
 public:
  ZLevelSegments() = default;
  ZLevelSegments(const ZLevelSegments&) = delete;
  ZLevelSegments& operator=(const ZLevelSegments&) = delete;
  virtual ~ZLevelSegments();

  int count = 0;
  double* R = nullptr;
  double* A = nullptr;
  double* B = nullptr;
  double* C = nullptr;
  double* D = nullptr;
};

// A closed section line at height Z: n elements over n + 1 vertices, the
// arcs' centres and directions (1 counter-clockwise, -1 clockwise, 0
// straight), linked into a list; deleting the head deletes the list.
class ZLevelLine {
 public:
  ZLevelLine() = default;
  ZLevelLine(const ZLevelLine&) = delete;
  ZLevelLine& operator=(const ZLevelLine&) = delete;
  virtual ~ZLevelLine();

  int count = 0;
  double Z = 0.0;
  double* X = nullptr;
  double* Y = nullptr;
  double* CX = nullptr;
  double* CY = nullptr;
  int* Dir = nullptr;
  ZLevelLine* Next = nullptr;
};

class Zlevel {
 public:
  Zlevel() = default;
  Zlevel(const Zlevel&) = delete;
  Zlevel& operator=(const Zlevel&) = delete;
  // Clear_Setka, then the member containers and the grid.
  virtual ~Zlevel();

  // Frees the Z-level grid and everything computed from it (the model too
  // when the object built it); the object is empty again.
  void Clear_Setka();
  // The table of Z levels from the top of the grid down to ZMin, each
  // height stepped by the smallest step the slopes around it ask for
  // (within [minStep, maxStep]). 0; 1 when the cutter has no step table;
  // without a grid the user is told and nothing is built (0, count 0).
  int Z_Level_Tab(double minStep, double maxStep, DoubleArray* levels, int* count);
  // The slope tables of the nodes and the extra samples: the smallest and
  // largest |nz| of the four triangles each forms with its neighbours. 0;
  // 1 out of memory (what was built is freed by Clear_Setka).
  int Z_Level_Tab();
  // Each of the first n points that the cutter touches at its x and y
  // becomes the contact point there. 0.
  int SnapPointsToGrid(int n, PointArray* points);

  EntMeshes* Meshes = nullptr;
  int OwnsMeshes = 0;
  MeshGrid Grid;
  double ZMin = 0.0, ZMax = 0.0;
  double XMin = 0.0, XMax = 0.0, YMin = 0.0, YMax = 0.0;
  double CellX = 0.0, CellY = 0.0;
  int SlopeTableSel = 0;
  int NX = 0;
  DoubleArray XNodes;
  DoubleArray* XLineS = nullptr;  // new[] blocks of NX + 1
  DoubleArray* XLineZ = nullptr;
  FloatArray* XLineF1 = nullptr;
  FloatArray* XLineF2 = nullptr;
  int** XLineFirst = nullptr;     // NX + 1 rows of NY + 1
  int NY = 0;
  DoubleArray YNodes;
  DoubleArray* YLineS = nullptr;  // new[] blocks of NY + 1
  DoubleArray* YLineZ = nullptr;
  FloatArray* YLineF1 = nullptr;
  FloatArray* YLineF2 = nullptr;
  int** YLineFirst = nullptr;     // NY + 1 rows of NX + 1
  double** NodeZ = nullptr;       // NX + 1 rows of NY + 1; below -1e20 no surface
  uint8_t** CellFlags = nullptr;  // NX rows
  float** NodeF1 = nullptr;       // NX + 1 rows of NY + 1
  float** NodeF2 = nullptr;
  double LineTol = 0.0;
  double GridLineTol = 0.0;
  double ChordWidth = 0.0;
  double Tol = 0.0;
  double XYEps = 0.0;
  double ZEps = 0.0;
  double Accuracy = 0.0;
  int Mode = 0;
  uint8_t SectionCount = 0;
  double SectionZ = 0.0, BandTop = 0.0, BandBottom = 0.0, LowerZ = 0.0;
  float SlopeCosLow = 0.0f, SlopeCos = 0.0f, SlopeCosHigh = 0.0f;
  double CellDiagonal = 0.0, HalfCellX = 0.0;
  double CutterRadius = 0.0;
  int PointCount = 0;
  Point2Array Points;
  ZLevelLine* CurrentLine = nullptr;
  DoubleArray EdgeS, EdgeZ;
  FloatArray EdgeF1, EdgeF2;
  PointArray Points3D;
  int TraceCount = 0;
  IntArray TraceI, TraceJ, TraceSide, TraceIndex;
  DoubleArray TraceX, TraceY, TraceLower, TraceAux1, TraceAux2;
  int CellI = 0, CellJ = 0;
  int EdgeFirst = 0, EdgeCount = 0;
  double CellX0 = 0.0, CellY0 = 0.0, CellX1 = 0.0, CellY1 = 0.0;
  Point2Array Pending;

 private:
  int NodeSlopes();
  int SampleSlopes();
};

// Float triples of facet normals.
Float3 Float3FromPoint(float f[3], const MeshPoint& p);
void Float3SetPoint(float f[3], const MeshPoint& p);
double Float3Dot(const float f[3], const MeshPoint& p);
MeshPoint Float3ToPoint(const float f[3], MeshPoint* p);

}  // namespace zor::mesh
