#pragma once
// The two transformation panels: "MN_TRANS" moves, copies, rotates,
// mirrors, scales and aligns a selection of entities, "MN_MLTRANS" does
// the same to one toolpath file. Every operation builds the transformation
// list for each copy and hands it to ApplyTransformToSelection.
#include <string>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/transform_list.h"

namespace zor::modelling {

// The values the operations of both panels share and keep between
// commands.
struct TransformState {
  int toolpath_mode = 0;  // 0 entities, 1 a toolpath
  int copy_count = 0;     // 0 moves in place
  int merge_copies = 0;   // toolpath copies gathered into one toolpath
  double vector[3] = {0, 0, 0};
  double angle = 0;
  double uniform_factor = 1;
  double axis_factor = 1;
  double direction_factor = 1;
  std::string source_path;  // the chosen toolpath
  std::string target_path;  // the toolpath a pass writes
  std::string backup_path;  // the moved toolpath as it was, until confirmed
};
TransformState& transform_state();

// The copy number dialog of the running panel (maximum max; mirroring
// starts from 0); 1 when confirmed.
int ask_transform_copies(int max, bool from_zero = false);
// Runs the passes i = 1 .. n (once for a move): the list cleared, the
// steps of copy i added, the list applied. false when a pass stopped.
template <class AddSteps>
bool run_transform_passes(EntListNode* selection, int n, AddSteps add_steps);

}  // namespace zor::modelling

extern "C" {

int M3D_Trans(int k);
int M3D_MlTrans(int k);
// Applies the transformation list once: to copies of the selected entities
// (copy i of n; n = 0 moves them, the moved ones taking the selection's
// place) under one undo step per pass, or in toolpath mode to the chosen
// toolpath. 1 to go on, 0 to stop.
int ApplyTransformToSelection(EntListNode* selection, int i, int n);

int TranslateSelection(EntListNode* selection, int by_points);
int RotateSelection(EntListNode* selection);
int MirrorSelection(EntListNode* selection);
int ScaleSelectionUniform(EntListNode* selection);
int ScaleSelectionAlongAxis(EntListNode* selection, int axis);
int ScaleSelectionAlongDirection(EntListNode* selection);

// Alignment by point pairs: the planar one in the work view plane (two
// pairs), the spatial one (three pairs), with or without the scaling by the
// ratio of the distances. 0 when the operation ends.
int AlignByTwoPointPairs(EntListNode* selection, int with_scaling);
int AlignByThreePointPairs(EntListNode* selection, int with_scaling);
// The two turns of the spatial alignment about the first source point:
// a[1] - a[0] onto the direction of b[1] - b[0], then the plane of the
// source points about it onto the plane of the targets (axes and degrees).
// 0 for coincident or collinear points.
int ThreePairTurns(const Point3d a[3], const Point3d b[3], Point3d* r1, double* alpha1, Point3d* r2, double* alpha2);
// k points asked (source 1: prompts 503.., marked; target 0: prompts
// 506.., shown as points); 1 when all were given, 0 when one was cancelled.
int AskTransformPoints(int source, int k, Obj3D** entities, Point3d* points);

// One pass of the toolpath transformation: the chosen toolpath moved (n =
// 0), copied into a new toolpath, or with the merge box gathered with its
// copies into one. 1 to go on, 0 to stop.
int TransformToolpath(const char* source, int i, int n);
// The source toolpath through the current list into the file t_path: the
// header's height moved as the point (0, 0, h), points and tool axes
// moved, full circles moved (or laid out as points within the tolerance
// when the list leaves the XY plane), markers and technology records kept.
// 1 when the copy completed (else a message was shown).
int WriteTransformedToolpath(const char* source, const char* t_path);

}  // extern "C"

namespace zor::modelling {
template <class AddSteps>
bool run_transform_passes(EntListNode* selection, int n, AddSteps add_steps) {
  const int last = n == 0 ? 1 : n;
  for (int i = 1; i <= last; ++i) {
    XfList_Clear();
    add_steps(i);
    if (ApplyTransformToSelection(selection, i, n) != 1) return false;
  }
  return true;
}
}  // namespace zor::modelling
