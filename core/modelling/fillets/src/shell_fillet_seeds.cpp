// Seeds of the shell fillet found along the edges of both parameter
// domains: at each edge sample, a cutter position that touches that
// surface at the edge and the other surface anywhere.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "model/surface_param.h"
#include "model/vec3.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Samples the edges of slot 2's surface; 0 on Esc.
int scan_slot2_edges(ShellFilletContext& c, double s) {
  const double umax = c.slot[1].umax, vmax = c.slot[1].vmax;
  // A surface without extent in a parameter has no samples along it.
  if (umax > 0 && vmax >= 0) {
    for (double v : {0.0, vmax}) {
      c.hold_v2 = true;
      c.win_uhi = 0;
      for (double u = s * umax / 2; u <= umax + 1e-5; u += s * umax)
        if (SolveEdgeSample(c, u, v) == -1) return 0;
    }
  }
  if (vmax > 0 && umax >= 0) {
    for (double u : {0.0, umax}) {
      c.hold_v2 = false;
      c.win_vhi = 0;
      for (double v = s * vmax / 2; v <= vmax + 1e-5; v += s * vmax)
        if (SolveEdgeSample(c, u, v) == -1) return 0;
    }
  }
  return 1;
}

// The extent box of the entity grown by a tenth of its largest side and R.
bool outside_reach(const Obj3D* e, Point3d C, double R) {
  const double side = std::max({e->ext_max[0] - e->ext_min[0], e->ext_max[1] - e->ext_min[1],
                                e->ext_max[2] - e->ext_min[2]});
  const double grow = 0.1 * side + R;
  const double p[3] = {C.x, C.y, C.z};
  for (int i = 0; i < 3; ++i)
    if (p[i] <= e->ext_min[i] - grow || p[i] >= e->ext_max[i] + grow) return true;
  return false;
}

}  // namespace

double SampleFraction() { return ParamStep(); }
double MaxTraceStep() { return 0.05 * TraceStepBound(); }

void RecordSeed(ShellFilletContext& c) {
  const ShellSlot& a = c.slot[0];
  const ShellSlot& b = c.slot[1];
  if (!c.exchanged)
    c.seeds.push_back({a.u, a.v, b.u, b.v});
  else
    c.seeds.push_back({b.u, b.v, a.u, a.v});
}

int ScanEdgeSeeds(ShellFilletContext& c) {
  const double s = SampleFraction() * 0.5;
  c.stagnation_mode = 1;
  c.stagnation_limit = 2;
  for (ShellSlot& slot : c.slot) slot.umax = slot.surface->u_range, slot.vmax = slot.surface->v_range;
  if (!scan_slot2_edges(c, s)) return RestoreSlotOrder(c), 0;
  ExchangeSlots(c);
  const int done = scan_slot2_edges(c, s);
  RestoreSlotOrder(c);
  return done;
}

int SolveEdgeSample(ShellFilletContext& c, double u, double v) {
  const double s = SampleFraction() * 0.5;
  ShellSlot& a = c.slot[0];
  ShellSlot& b = c.slot[1];
  if (c.hold_v2) {
    c.win_ulo = c.win_uhi;
    c.win_uhi = u + s * b.umax / 2;
    c.win_vlo = 0;
    c.win_vhi = b.vmax;
  } else {
    c.win_vlo = c.win_vhi;
    c.win_vhi = v + s * b.vmax / 2;
    c.win_ulo = 0;
    c.win_uhi = b.umax;
  }
  b.u = u;
  b.v = v;
  EvalSlot(b);
  ToolCentre(c, b);
  ToolCentreDerivs(c, b);
  if (zor_esc_hit()) return -1;
  if (outside_reach(a.entity, b.C, c.R)) return 1;
  const double starts[6][2] = {{a.umax / 2 - 0.1, a.vmax / 2 - 0.1}, {a.umax / 2 + 0.1, a.vmax / 2 + 0.1},
                               {a.umax - 0.1, a.vmax - 0.1},         {0.1, a.vmax - 0.1},
                               {a.umax - 0.1, 0.1},                  {0.1, 0.1}};
  for (const auto& st : starts) {
    a.u = st[0];
    a.v = st[1];
    b.u = u;
    b.v = v;
    const int r = CorrectContactPoint(c);
    if (r == -1) return -1;
    if (r != 0) continue;
    const bool apart = len(a.P - b.P) > 0.01;
    const double du = b.u - a.u, dv = b.v - a.v;
    const bool other = du * du + dv * dv > 0.0001 || a.entity != b.entity;
    if (apart || (!c.two_curve && other)) {
      RecordSeed(c);
      return 1;
    }
  }
  return 1;
}

}  // namespace zor::modelling
