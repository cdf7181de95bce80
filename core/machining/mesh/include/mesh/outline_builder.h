#pragma once
// The outline of a model as a flat cutter sees it from above: the closed
// curve around the region in which a cylinder of the given diameter,
// lowered vertically, touches the model (the silhouette grown by the
// cutter's radius and a small allowance), placed at a chosen height and
// handed back as a polyline entity of the model. It is traced clockwise
// with drop queries of the builder's own cutter surface grid.
#include "base/export.h"
#include "mesh/mesh_grid.h"

namespace zor::mesh {

class ZOR3D_API OutlineBuilder {
 public:
  OutlineBuilder() = default;  // MeshModelInit: empty grid, no model
  OutlineBuilder(const OutlineBuilder&) = delete;
  OutlineBuilder& operator=(const OutlineBuilder&) = delete;
  virtual ~OutlineBuilder();

  // Sets up the builder over the given model (not owned), or over the
  // triangulation of the entity list when there is none. levelMode: 0 the
  // offset itself, 1 model top + offset, 2 model middle + offset, 3 model
  // bottom + offset. 0, else the triangulation's or the grid's code (the
  // builder then holds no model).
  int BuildEntMeshes(EntListNode* entities, EntMeshes* model, double diameter, double accuracy, int levelMode,
                     double levelOffset);
  // Traces the outline round the model's leftmost vertex: a list holding
  // the outline polyline. *result 0; -1 cancelled (error 702), 1 out of
  // memory (error 201), 10 refinement limit; on failure no polyline is
  // made and the model is released.
  EntListNode* OutlineAtLevel(int* result);
  // The tracer, from beside the vertex (x, y): 0, -1, 1 or 10.
  int TraceOutline(double x, double y);
  void ReleaseModel();

  EntMeshes* Model = nullptr;
  int OwnsModel = 0;
  MeshGrid Grid;
  double Accuracy = 0.0;
  double Allowance = 0.0;
  int LevelMode = 0;
  double LevelOffset = 0.0;
  double LevelZ = 0.0;
  double Diameter = 0.0;
  double CornerR = 0.0, TaperHeight = 0.0, TaperAngle = 0.0;
  double Length = 0.0;
  double QuarterTol = 0.0;
  double SixthTol = 0.0;
  double LevelTol = 0.0;
  double Radius = 0.0;
  double TraceStep = 0.0;
  double BandHigh = 0.0, AboveZ = 0.0, BelowZ = 0.0;
  int PointCount = 0;
  Point2Array Points;
  Point2Array Pending;

 private:
  struct Probe {
    double z;
    Point2 contact;
  };
  Probe Query(const Point2& p);
  bool Inside(const Point2& p) { return Query(p).z > BelowZ; }
  Point2 LevelCrossing(Point2 outside, Point2 inside, Point2 start);
  Point2 ChordNormalSearch(const Point2& m, const Point2& n, double* sigma);
  Point2 BisectAlongNormal(const Point2& m, const Point2& n, double out, double in, double first, double* sigma);
  int RefineChord(Point2 a, Point2 b, double sigmaIn);
  int Append(const Point2& p);
  void SmoothLastThree(bool* on, double* sum);
  bool CloseTest(const Point2& p0, int* state, double* best, int* scanned);
  void Simplify();
};

}  // namespace zor::mesh
