#pragma once
// What the display calls in other parts of the core. Until those parts
// land, display_neighbours.cpp stands in for them with weak definitions
// (the least behaviour); their own definitions replace them at link time.
struct Obj3D;

extern "C" {

// Curve evaluation: the entity at t in [0, 1] over its whole length.
void Obj3D_EvalPoint(Obj3D* e, double t, double p[3], double d1[3], double d2[3]);
// The box of every shown entity in view-aligned coordinates.
void GetSceneExtents(double min[3], double max[3]);
// Shaded display: one entity, the whole scene, the repaint from lists.
int DrawEntityGL(Obj3D* e);
void RedrawGL();
void RedrawGLKeepCurves();
// The displayed direction arrows and the toolpath playback's marks.
void DrawDirectionArrows();
void RedrawPlaybackTool();
void RedrawPlaybackMarks();

}  // extern "C"

namespace zor::model {
void read_grid_parameters();
void reset_grid_for_tests();
}  // namespace zor::model
