#pragma once
// Silhouette boundaries: the curves on the selected surfaces and shells
// where the surface normal is perpendicular to the work view's axis, so
// that seen along that axis they outline the part. The distance measure of
// their start filter is shared with the shell fillet.
#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {
// Distance from the point to the polyline entity; 10000.0 when no segment
// lies nearer than that.
double PointPolylineDistance(const double point[3], Obj3D* polyline);
// The command (item 6 of the milling-boundary menu); returns 1.
int SilhouetteBoundary();
}

namespace zor::modelling {

// The working state of one run: the current surface, its start list, the
// trace in progress and the pieces of the current shell.
struct SilhouetteContext {
  static constexpr int kMaxStarts = 100;
  Obj3D* entity = nullptr;
  const SurfaceData* s = nullptr;
  double u_max = 0, v_max = 0;
  double axis[3] = {0, 0, 1};
  std::vector<double> starts;  // u, v pairs
  double previous = 0;         // the start search's previous sample value
  // The last evaluation.
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  double c = 0, dc_du = 0, dc_dv = 0;
  bool shell = false;
  std::vector<Obj3D*> pieces;  // traced on the current shell, not committed
  bool stopped = false;        // Esc ended a trace or a search
};

// Makes the surface current (its rectangle, the work view's axis).
void SetSilhouetteSurface(SilhouetteContext& c, Obj3D* surface);
void EvalSilhouetteSample(SilhouetteContext& c, double u, double v);
// 0 on the silhouette, 1 no convergence, 10 outside the trim, 20 the
// gradient degenerate.
int CorrectOntoSilhouette(SilhouetteContext& c, int which, double* u, double* v);
void ProbeSilhouetteStart(SilhouetteContext& c, double u, double v, int which);
// 1 when the start list holds a point, -1 Esc while halving on a loop, 0.
int FindSilhouetteStarts(SilhouetteContext& c);
// The trace from start i as a pending point chain (appended to *chain);
// the number of points.
int TraceSilhouette(SilhouetteContext& c, double us, double vs, Obj3D** chain);
// Drops the starts whose surface points lie within 0.75 of the polyline.
void DropStartsNearCurve(SilhouetteContext& c, Obj3D* polyline);
// Joins the shell's pieces end to end (ends within 0.5) and commits them
// into the open undo step; -1 on Esc (nothing more committed), else 1.
int JoinShellSilhouettes(SilhouetteContext& c);
// Every silhouette of one surface: committed at once, or kept as a shell
// piece. 0 when the run has to end.
int SilhouettesOfSurface(SilhouetteContext& c, Obj3D* surface);

}  // namespace zor::modelling
