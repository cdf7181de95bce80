// The entry operations of the pass engines: each sets the flags of its
// callers' kind of pass, runs the engine and hands back the results.
#include "pass_run.h"

namespace zor::mesh {

namespace {

// The engines copy these flags from the state through StateFlags when a run is built, so they have
// to be set before the engine is called; they keep their values afterwards.
void SetFlags(int clipAtTop, int edgeContactCheck) {
  MachiningState& s = MeshMachining();
  s.ClipAtTop = clipAtTop;
  s.EdgeContactCheck = edgeContactCheck;
}

PassLists Lists() {
  const MachiningState& s = MeshMachining();
  return PassLists{s.PassPolylines, s.PassNormals};
}

}  // namespace

// The segment guide ignores the middle point, so a fills its place. The list returned is the
// state's own: the next engine run releases it on entry.
EntListNode* MeshPassRun(int* status, MeshPoint a, MeshPoint c) {
  SetFlags(0, 0);
  *status = MeshPassEngine(a, a, c, nullptr, kGuideSegment);
  return MeshMachining().PassPolylines;
}

EntListNode* MeshPassRunCurves(int* status, MeshPoint a, MeshPoint b, MeshPoint c) {
  SetFlags(0, 0);
  *status = MeshPassEngine(a, b, c, nullptr, kGuideArc);
  return MeshMachining().PassPolylines;
}

EntListNode* MeshPassRunDrawn(int* status, Obj3D* curve) {
  SetFlags(0, 0);
  // The guide takes its ends from the curve; with a null curve these zeros leave a guide of no
  // length at the origin.
  const MeshPoint none{0.0, 0.0, 0.0};
  *status = MeshPassEngine(none, none, none, curve, kGuideCurve);
  return MeshMachining().PassPolylines;
}

PassLists MeshPassRunCurvesB(int* status, MeshPoint a, MeshPoint b, MeshPoint c) {
  // Clipping cuts the pieces at HighestResult, and the contact check follows NoRounding.
  SetFlags(1, MeshMachining().NoRounding);
  *status = MeshPassEngine(a, b, c, nullptr, kGuideArc);
  return Lists();
}

PassLists MeshPassRunDrawnB(int* status, Obj3D* curve) {
  SetFlags(1, MeshMachining().NoRounding);
  const MeshPoint none{0.0, 0.0, 0.0};
  *status = MeshPassEngine(none, none, none, curve, kGuideCurve);
  return Lists();
}

int MeshPassRunForRework(MeshPoint a, MeshPoint b, MeshPoint c, int /*unused*/, int guideKind) {
  MeshMachining().ClipAtTop = 0;
  // Mode 3 puts raw contacts where the normals would be. EmitPassPolylines reads it from the state
  // for each piece, so it has to hold until the engine returns.
  StateFlagScope contacts(&MachiningState::PassOutputMode, 3);
  return MeshPassEngine(a, b, c, nullptr, guideKind);
}

EntListNode* MeshPass2Run(int* status, MeshPoint a, MeshPoint b, double rise) {
  SetFlags(0, 0);
  *status = MeshPass2Engine(a, b, rise);
  return MeshMachining().PassPolylines;
}

}  // namespace zor::mesh
