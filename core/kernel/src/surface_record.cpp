// The registered calls through which the kernel reaches model surfaces.
#include "kernel/surface_record.h"

#include <cmath>

namespace gi {
namespace {

// Constant-initialised, so registrations made while other sources of the
// core are initialised find it ready. Written only by those registrations,
// while the libraries load; read on every evaluation after.
SurfaceRecordCalls g_calls{};

double next_whole(const SurfaceData*, double x) { return std::floor(x) + 1; }
double prev_whole(const SurfaceData*, double x) {
  const double f = std::floor(x);
  return x - f > 0 ? f : x - 1;
}

template <typename F>
void take(F& slot, F value) {
  if (value) slot = value;
}

}  // namespace

void register_surface_record_calls(const SurfaceRecordCalls& c) {
  take(g_calls.query, c.query);
  take(g_calls.u_end, c.u_end);
  take(g_calls.v_end, c.v_end);
  take(g_calls.next_u, c.next_u);
  take(g_calls.prev_u, c.prev_u);
  take(g_calls.next_v, c.next_v);
  take(g_calls.prev_v, c.prev_v);
  take(g_calls.project, c.project);
}

const SurfaceRecordCalls& surface_record_calls() { return g_calls; }

void record_eval(const SurfaceData* s, double u, double v, double P[3], double Su[3], double Sv[3], double Suu[3],
                 double Svv[3], double Suv[3]) {
  if (g_calls.query) g_calls.query(s, u, v, P, Su, Sv, Suu, Svv, Suv);
}

double record_u_end(const SurfaceData* s) { return g_calls.u_end ? g_calls.u_end(s) : 0; }
double record_v_end(const SurfaceData* s) { return g_calls.v_end ? g_calls.v_end(s) : 0; }
double record_next_u(const SurfaceData* s, double u) { return (g_calls.next_u ? g_calls.next_u : next_whole)(s, u); }
double record_prev_u(const SurfaceData* s, double u) { return (g_calls.prev_u ? g_calls.prev_u : prev_whole)(s, u); }
double record_next_v(const SurfaceData* s, double v) { return (g_calls.next_v ? g_calls.next_v : next_whole)(s, v); }
double record_prev_v(const SurfaceData* s, double v) { return (g_calls.prev_v ? g_calls.prev_v : prev_whole)(s, v); }

}  // namespace gi
