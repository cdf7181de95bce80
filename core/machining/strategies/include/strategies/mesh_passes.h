#pragma once
// The pass runner of the mesh strategies: a pass computed on the prepared
// model (along a segment, an arc through three points, a drawn curve, or
// at a segment's own height) becomes cutter positions on the path list,
// with the entry move before the first pass of the toolpath and a link
// move from the end of the pass before. Also the run of a whole text
// toolpath over the model and the links the runner chooses between.
#include <vector>

#include "mesh/mesh_point.h"

struct Obj3D;

namespace zor::strategies {

using mesh::MeshPoint;

// The run modes: 2 only prepares the next pass (it begins with a jump);
// any other mode runs a pass.
constexpr int kPassModeRun = 1;
constexpr int kPassModeNewPass = 2;

// The kinds of pass.
enum MeshPassKind : int {
  kPassSegment = 0,  // p1 -> p2, rest machining allowed
  kPassArc = 1,      // the arc p1 - p2 - p3
  kPassDrawn = 2,    // along the drawn entity
  kPassLevel = 3,    // p1 -> p2 at its own height, rise allowed by value
};

struct MeshPassArgs {
  MeshPoint p1{0.0, 0.0, 0.0}, p2{0.0, 0.0, 0.0}, p3{0.0, 0.0, 0.0};
  Obj3D* drawn = nullptr;
  double value = 0.0;
};

// What the runner keeps between passes of one run.
struct MeshPassRunner {
  MeshPoint last_end{0.0, 0.0, 0.0};
  MeshPoint last_axis{0.0, 0.0, 1.0};
  int jump_next = 0;
};
MeshPassRunner& mesh_pass_runner();
// A new run: no pass emitted, no jump pending.
void ResetMeshPassRunner();

// Runs a pass (or with mode 2 prepares the next one). *first_pass is
// nonzero until the toolpath has its first pass; the runner clears it.
// 0 when the engine failed or the entry dialog was cancelled, else 1.
int RunMeshPasses(int mode, int* first_pass, int kind, const MeshPassArgs& args);

// One pass of a list (RunMeshPassList).
struct MeshPassStep {
  int mode = kPassModeRun;
  int kind = kPassSegment;
  MeshPassArgs args;
};
// The passes of the list as RunMeshPasses would run them one by one, their
// engine runs made at once on the machine's threads (the rest machining
// aside) and the moves made in the order of the list. 0 when a pass failed,
// the entry dialog was cancelled or Esc was pressed, else 1.
int RunMeshPassList(const std::vector<MeshPassStep>& steps, int* first_pass);

// The highest point of the model under the cutter along a -> b, at least h.
double MeshHeightAlong(const MeshPoint& a, const MeshPoint& b, double h);
// The link that follows the surface from a to b. Always 1.
int LinkPassesAlongSurface(const MeshPoint& a, const MeshPoint& axis_a, const MeshPoint& b, const MeshPoint& axis_b);
// The link over the part from a to b. 1, or the connecting move's result
// when the link follows the model.
int LinkPassesByJump(const MeshPoint& a, const MeshPoint& axis_a, const MeshPoint& b, const MeshPoint& axis_b);

// Runs the moves of a text toolpath over the model: rapid moves end the
// pass, the other moves (arcs through their intermediate point) are run.
// 0 when the file cannot be opened (error 120) or a pass failed, else 1.
int RunPathFileOnMesh(const char* path, int* first_pass);

}  // namespace zor::strategies
