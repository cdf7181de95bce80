#pragma once
// What curve and surface evaluation needs from the shell, the parameter
// store, the toolpath store and mesh machining (the views come through the
// model's own services).
#include "base/export.h"
#include "model/ent_list.h"

namespace zor::model {

// ---- The global working tolerance (ZorGetTolerance / ZorSetTolerance) ----
double global_tolerance();
void set_global_tolerance(double tolerance);

// Restores the global tolerance on every exit of the scope that changed it.
class ToleranceScope {
 public:
  ToleranceScope() : saved_(global_tolerance()) {}
  explicit ToleranceScope(double tolerance) : saved_(global_tolerance()) { set_global_tolerance(tolerance); }
  ~ToleranceScope() { set_global_tolerance(saved_); }
  ToleranceScope(const ToleranceScope&) = delete;
  ToleranceScope& operator=(const ToleranceScope&) = delete;

 private:
  double saved_;
};

// ---- Settings of the parameter store ----
// "Sys/Main/TolAngle" (radians, 0.785398 when unset).
double tolerance_angle();
// "Sys/Main/nPoints": display points of a spline (32 when unset).
int spline_display_points();
// The chord tolerance of surface steps: the model's machining accuracy
// (0.1 until set).
double chord_tolerance();
void set_chord_tolerance(double tolerance);

// ---- Esc ----
// 1 when the user asked to stop the running command (zor_esc_hit).
int esc_pressed();
// Tests replace the Esc poll; null restores it.
using EscProbe = int (*)();
void set_esc_probe(EscProbe probe);

// ---- Toolpath store ----
// The stock block's box when it is shown (1), else 0.
int stock_block_box(double min[3], double max[3], int in_view);

// ---- Mesh machining ----
// Triangulates the surfaces and shells of a list into a new mesh object
// (null on failure); registered by the mesh-machining layer.
using MeshBuilder = void* (*)(EntListNode* list, double grid_step, double accuracy);
void set_mesh_builder(MeshBuilder builder);
MeshBuilder mesh_builder();
// Visits the polygons of a mesh object: n corners as x, y, z triples with a
// unit normal per corner (never missing: a mesh without vertex normals
// gives its facet normals). The sink returns 1 to go on; the walk returns
// 0 when the sink stopped it, else 1.
using MeshPolygonSink = int (*)(void* target, int n, const double* xyz, const double* normals);
using MeshWalker = int (*)(const void* mesh, MeshPolygonSink sink, void* target);
void set_mesh_walker(MeshWalker walker);
// Walks the mesh through the registered walker (0 without one).
ZOR3D_API int walk_mesh(const void* mesh, MeshPolygonSink sink, void* target);

}  // namespace zor::model
