#pragma once
// Bicubic Bezier surfaces through a net of spline curves: every x-curve
// crosses every y-curve once, in list order. The crossings are found on
// the splines' span parameters, the y-curves are pulled exactly onto the
// x-curves (flag 0), and the pieces between crossings go to the kernel's
// net surface builder, whose grid comes back as nu x nv control points.
//
// The call works on copies of the curves: a failed or cancelled call
// leaves the caller's curves and lists as they were. On success the
// curves crossing a closed list get exactly equal end points, and with
// flag 0 the y-list names new, adjusted curve entities (pending, drawn).
// The global tolerance is lowered to the scale of the net for the call and
// restored on every exit. Progress goes out as message 308 (percent).
#include <functional>
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"

extern "C" {

// 1 done (*points malloc'ed, nu x nv, point (a, b) at a * nv + b), 0 no
// memory, -1 the curves form no usable net, -2 cancelled by Esc.
int giNetToBezierSurface(EntListNode* x_curves, EntListNode* y_curves, int* nu, int* nv, double** points,
                         int flag);
int giSurfaceFromCurveNet(EntListNode* x_curves, EntListNode* y_curves, int* nu, int* nv, double** points);

}  // extern "C"

namespace zor::modelling {

// Where spline A within [tA0, tA1] and spline B within [tB0, tB1] cross:
// a joint of either when one lies within the global tolerance of the
// other curve, else their closest approach clamped into the intervals.
void FindNetCrossing(const CurveRecord* A, double tA0, double tA1, const CurveRecord* B, double tB0, double tB1,
                     double* dist, double* tA, double* tB);
// The nearest point of C to P with its parameter clamped into [t0, t1]
// (squared distance q).
void NearestOnSplineClamped(const double P[3], const CurveRecord* C, double t0, double t1, double* q, double* t);
// Where C crosses a curve: the answer of FindNetCrossing.
struct NetCrossing {
  double dist = 0, tC = 0, tOther = 0;
  bool found = false;
};
// Reverses C in place when it meets the curves of `family` (the other
// family, in list order) backwards; 1 when reversed. When not reversed,
// first (if given) receives C's crossing with family[0] over both whole
// curves, which the caller then need not search again.
int OrientNetCurve(const std::vector<CurveRecord*>& family, CurveRecord* C, NetCrossing* first = nullptr);
// Every y-curve rebuilt so that its stretches between consecutive x-curves
// end exactly on them (similarity transforms), joined and smoothed; the
// new records replace ys[k] (owned by `made`). 1, -1 or -2.
int AdjustNetYCurves(const std::vector<CurveRecord*>& xs, std::vector<CurveRecord*>& ys, int closed_x,
                     int closed_y, std::vector<CurveRecord*>& made);

// Where the net operations post their percent (message 308 by default);
// tests listen here.
void set_net_progress(std::function<void(int)> sink);
void post_net_progress(int percent);

}  // namespace zor::modelling
