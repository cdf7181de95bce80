#pragma once
// The model's surface records as the kernel's point projection and pass
// step see them. The kernel sits below the model, so it holds a record only
// by pointer and reaches what it needs of one through these calls, which
// the model layer (evaluation, ranges, the global projection engine) and
// the modelling layer (span borders) register when the core is loaded.
struct SurfaceData;  // the model's surface record

namespace gi {

struct SurfaceRecordCalls {
  // The point and, when Su is given, the first derivatives, and when Suu
  // is given too, the second ones in the order uu, vv, uv (GeomQuery).
  void (*query)(const SurfaceData* s, double u, double v, double P[3], double Su[3], double Sv[3], double Suu[3],
                double Svv[3], double Suv[3]);
  // The upper ends of the parameter rectangle [0, u end] x [0, v end].
  double (*u_end)(const SurfaceData* s);
  double (*v_end)(const SurfaceData* s);
  // The span borders above and below a parameter (the range ends beyond
  // the last ones).
  double (*next_u)(const SurfaceData* s, double u);
  double (*prev_u)(const SurfaceData* s, double u);
  double (*next_v)(const SurfaceData* s, double v);
  double (*prev_v)(const SurfaceData* s, double v);
  // The global projection engine in nearest mode (ProjectPointToSurfaceEx):
  // u and v carry the start in and the result out; 0 when found.
  int (*project)(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind, int trim_check);
};

// Takes the non-null members of calls (each layer registers its part).
void register_surface_record_calls(const SurfaceRecordCalls& calls);
// The calls registered so far.
const SurfaceRecordCalls& surface_record_calls();

// Evaluation through the registered calls: the point, and the
// derivatives that are asked for.
void record_eval(const SurfaceData* s, double u, double v, double P[3], double Su[3] = nullptr, double Sv[3] = nullptr,
                 double Suu[3] = nullptr, double Svv[3] = nullptr, double Suv[3] = nullptr);
double record_u_end(const SurfaceData* s);
double record_v_end(const SurfaceData* s);
// The span borders (the whole numbers when nobody registered them).
double record_next_u(const SurfaceData* s, double u);
double record_prev_u(const SurfaceData* s, double u);
double record_next_v(const SurfaceData* s, double v);
double record_prev_v(const SurfaceData* s, double v);

}  // namespace gi
