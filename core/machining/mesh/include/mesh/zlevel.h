#pragma once
// The object behind the Z-level (waterline) strategy: the cutter surface
// grid over the triangle model of the machined surfaces, the Z-level grid
// computed from it (cutter heights at the nodes of a regular XY grid plus
// extra samples along the grid lines), the tolerances derived from the
// accuracy and the working storage of the section tracer; with the result
// lines the sections are handed out in.
#include <cstdint>
#include <vector>

#include "mesh/mesh_grid.h"
#include "model/ent_list.h"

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

// A section line as vertices, an arc standing as its middle point between
// the vertices before and after it (Mid 1); linked like ZLevelLine.
class ZLevelVertexLine {
 public:
  ZLevelVertexLine() = default;
  ZLevelVertexLine(const ZLevelVertexLine&) = delete;
  ZLevelVertexLine& operator=(const ZLevelVertexLine&) = delete;
  virtual ~ZLevelVertexLine();

  int count = 0;
  double Z = 0.0;
  double* X = nullptr;
  double* Y = nullptr;
  int* Mid = nullptr;
  ZLevelVertexLine* Next = nullptr;
};

// Sizing: Resize drops the elements (nothing when n is the count; n < 1
// empties), Grow keeps the first min(count, n). 0; 1 out of memory (Resize
// leaves the object empty, Grow unchanged).
ZOR3D_API int ZLevelSegmentsResize(ZLevelSegments* s, int n);
ZOR3D_API int ZLevelSegmentsGrow(ZLevelSegments* s, int n);
ZOR3D_API int ZLevelLineResize(ZLevelLine* l, int n);
ZOR3D_API int ZLevelLineGrow(ZLevelLine* l, int n);
// Fills the line from the elements; a last vertex within 1e-8 of the
// first is made equal to it. 0; 1 when the line cannot be sized.
ZOR3D_API int SegmentsToLine(ZLevelLine* line, const ZLevelSegments* segs);
// Element i: start and end vertex, the distance of the start from the
// centre, the centre and the direction. 0; 2 for i out of range (outputs
// untouched).
ZOR3D_API int ZLevelLineAt(const ZLevelLine* line, int i, double* x0, double* y0, double* x1, double* y1, double* r,
                           double* cx, double* cy, int* dir);
// Element i as an arc: radius, centre, start and end angle (the end angle
// past the start in the arc's direction); straight elements give r = 0 and
// their two vertices. 0; 2 for i out of range.
ZOR3D_API int ZLevelLineArcAt(const ZLevelLine* line, int i, double* r, double* ax, double* ay, double* p, double* q);
// The points of the line, arcs divided within the chord tolerance tol.
// 0; 1 when the point array cannot grow (the points made so far stay).
ZOR3D_API int LineToPoints(const ZLevelLine* line, double tol, int* m, Point2Array* pts);
// One polyline entity per line of the list at the line's height, in the
// reverse order of the lines; *count the number drawn.
ZOR3D_API EntListNode* DrawZLevelLines(ZLevelLine* list, double tol, int* count);

// The vertex form: n vertices keeping the first min(count, n). 0; 1 out
// of memory (the line unchanged).
ZOR3D_API int VertexLineGrow(ZLevelVertexLine* l, int n);
// The elements as vertices, each arc by its middle point. 0; 1 out of
// memory.
ZOR3D_API int SegmentsToVertexLine(ZLevelVertexLine* line, const ZLevelSegments* segs);
// The arc through vertices i - 1, i, i + 1 (Mid[i] set): radius, centre
// and direction (-1 centre right of the travel, 1 left). 0; 2 for i not
// the middle of an arc, or a centre on the chord's midpoint.
ZOR3D_API int VertexArcAt(const ZLevelVertexLine* line, int i, double* r, double* cx, double* cy, int* dir);
// The same with the start angle of vertex i - 1 and the end angle of
// vertex i + 1, the end past the start in the arc's direction.
ZOR3D_API int VertexArcAnglesAt(const ZLevelVertexLine* line, int i, double* r, double* cx, double* cy, int* dir,
                                double* p, double* q);
ZOR3D_API int VertexLineToPoints(const ZLevelVertexLine* line, double tol, int* m, Point2Array* pts);
ZOR3D_API EntListNode* DrawVertexLines(ZLevelVertexLine* list, double tol, int* count);

// Slope lines: drops the points of the closed list (first = last) closer
// than tol in plan to the point kept before them (lists under 6 points
// stay; one left without a longer step empties, *n = 0). 0.
ZOR3D_API int RelaxSlopeLine(double tol, int* n, PointArray* pts);
// 1 counter-clockwise, 0 clockwise, by the order in which the first n
// points reach their extremes in x and y; -1 undecided.
ZOR3D_API int PolylineOrientation(int n, const PointArray& pts);

// Removes nearly collinear vertices of the closed point list (first =
// last) within tol, never below 3 points. 0; 1 out of memory.
ZOR3D_API int VertexReduce(double tol, int* n, Point2Array* pts);
// One straight element per step of the first n points. 0; 1 out of memory.
ZOR3D_API int StraightSegments(ZLevelSegments* segs, Point2Array* pts, int n);
// Runs of the closed point list replaced by circular arcs within tol,
// the rest straight elements. 0; 1 out of memory.
ZOR3D_API int ArcFit(ZLevelSegments* segs, Point2Array* pts, int n, double tol);

class ZOR3D_API Zlevel {
 public:
  Zlevel() = default;
  Zlevel(const Zlevel&) = delete;
  Zlevel& operator=(const Zlevel&) = delete;
  // Clear_Setka, then the member containers and the grid.
  virtual ~Zlevel();

  // Frees the Z-level grid and everything computed from it (the model too
  // when the object built it); the object is empty again.
  void Clear_Setka();
  // The Z-level grid over the model (the given one when it fits, else the
  // entities triangulated anew) for the cutter (accuracy a, stock s,
  // diameter D, corner radius R, taper height h, taper angle alpha, length
  // L) and section mode. 0; 1 out of memory; 2 bad accuracy; 10 an edge
  // that would not refine; -1 cancelled; else the cutter's or the
  // triangulation's code. On failure the object is empty.
  int Calculate_Setka(EntListNode* entities, EntMeshes* model, double a, double s, double D, double R, double h,
                      double alpha, double L, int mode);
  // The closed lines the cutter tip follows at height z, clockwise around
  // the material, put in front of *list (*count grows by their number). 0;
  // -1 Esc; 1 out of memory; 10 a trace that lost its way. On failure the
  // chain is deleted, *list is null and the grid freed.
  int ZLevelSections(double z, int* count, ZLevelLine** list);
  // The sections at the n heights z[k] on `threads` threads (0: the
  // machining setting's count): lists[k] and counts[k] receive what
  // ZLevelSections(z[k]) gives, the same on any number of threads (every
  // section starts its height queries afresh). The grid is left as it was.
  // 0; else the code of the first height that failed in the order of the
  // heights (-1 also for Esc while they run), every list deleted (null)
  // and the grid freed.
  int ZLevelSectionsAt(const double* z, int n, int threads, ZLevelLine** lists, int* counts);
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
  // The curves along which the cutter surface's slope equals angle
  // (radians), one polyline entity each (*count of them), closed ones run
  // clockwise; the slope tables are built when missing. On a failure *error
  // holds its code (1 out of memory, 10 a line that would not close) and
  // the grid is freed; without a grid the user is told.
  EntListNode* SlopeLines(double angle, int* count, int* error);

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
  int Points3DCount = 0;  // points used in Points3D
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

  // Grid computation.
  int SetUpGrid(EntListNode* entities, EntMeshes* model, double s, double D, double R, double h, double alpha,
                double L);
  int AllocateGrid();
  int ComputeGrid();
  int GridNodeColumn(MeshGridQuery& q, int i, int* mesh, int* facet);
  int GridLineSamples(MeshGridQuery& q, int along, int line, const int* mesh, const int* facet);
  int DropAt(MeshGridQuery& q, double x, double y, int* mesh, int* facet, double* z);
  int RefineGridEdge(MeshGridQuery& q, int along, double fixed, double p0, double z0, int m0, int f0, double p1,
                     double z1, int m1, int f1, DoubleArray* S, DoubleArray* Z, int* used);

  // A section worker cuts the grid of another object (its owner) at
  // heights of its own: it shares the owner's grid, samples and heights
  // and keeps its own visited marks, scratch and height query.
  const Zlevel* Owner = nullptr;
  MeshGridQuery OwnQuery;
  int ShareGridOf(const Zlevel& owner);
  const MeshGrid& DropGrid() const { return Owner ? Owner->Grid : Grid; }
  MeshGridQuery& DropQuery() { return Owner ? OwnQuery : Grid.Query; }
  // The cutter height at p (p[2]) by this object's query.
  void Drop(int* kind, double p[3]) { DropGrid().MeshGridDrop(DropQuery(), kind, p); }

 public:
  // The steps of a section, open to the tests.
  int TraceSection(int i, int j, int flag, int k);
  int BuildEdgeProfile(int* i, int* j, int flag);
  void EdgeSampleRange(int i, int j, int flag, int* first, int* last);
  int NextExit(int* side, int* k, int* nextI, int* nextJ, int* nextK, int* nextSide, double* x, double* y);
  int CornerResolve(int* i, int* j, int corner, int* nextSide, int* nextI, int* nextJ, int* nextK);
  int EdgeBisect(int* flag, double* a0, double* b0, double* za, double* a1, double* b1, double* zb, double* x,
                 double* y, double* z, double* level);
  int CrossSearch(double* x0, double* y0, double* x1, double* y1, double* mx, double* my, double* dx, double* dy,
                  double* fx, double* fy, double* fz, double* t);
  // Corner relaxation of the traced polygon.
  int LowerCompanion(int* side, int* k, double* x, double* y, double* outX, double* outY);
  int RelaxCorners();
  // The slope lines: an edge profile with its slope values, and one line
  // traced from a seed on the bottom side of a cell into Points3D.
  int BuildSlopeProfile(int* i, int* j, int flag);
  int TraceSlopeLine(int i, int j, int k);

 private:
  double HeightAt(double x, double y);
  void SetCellBounds(int i, int j);
  int AppendTraceRow(int i, int j, int side, int k, double x, double y, double lower);
  int AppendPoint(double x, double y);
  int RefinePolygon();
  int RefineStep(int k, double* t);
  int BuildSectionLine();
  void UndoVisitedMarks();
  int SideProfile(int side);
  double ArmHeight(int line, int along, int edge, bool fromStart);
  int EdgeSampleCount(int along, int line, int edge);
  void RelaxSteps();
  void RelaxPlainMove(int b, int p, int c);
  void RecomputeTraceIndex();
  int SlopeLineHalf(int i, int j, int side, int k, bool reverse, std::vector<MeshPoint>* pts);
  void SlopeBand();
  void DrawSlopeLine(EntListNode** entities, int* count);
};

// Float triples of facet normals.
Float3 Float3FromPoint(float f[3], const MeshPoint& p);
void Float3SetPoint(float f[3], const MeshPoint& p);
double Float3Dot(const float f[3], const MeshPoint& p);
MeshPoint Float3ToPoint(const float f[3], MeshPoint* p);

}  // namespace zor::mesh
