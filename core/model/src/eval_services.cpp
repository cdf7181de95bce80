// Neighbours of curve and surface evaluation (see eval_services.h): the
// shell's tolerance and Esc poll and the parameter store. The stock block
// is reached through the core's entry table.
#include "model/eval_services.h"

#include <atomic>

#include "model/model_services.h"
#include "base/command_queries.h"
#include "base/shell_state.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "model_context.h"

namespace zor::model {
namespace {

// Hooks a higher layer fills once when the library is loaded (the layer
// order lets the model call up only so): the same for every session and
// document; atomic because the workers read them.
std::atomic<EscProbe> g_esc_probe{nullptr};
std::atomic<MeshBuilder> g_mesh_builder{nullptr};

}  // namespace

double global_tolerance() {
  double t = 0;
  ZorGetTolerance(&t);
  return t;
}

void set_global_tolerance(double tolerance) { ZorSetTolerance(tolerance); }

double tolerance_angle() {
  double a = 0.785398;
  param_get_double("Sys/Main/TolAngle", &a);
  return a;
}

int spline_display_points() {
  int n = 32;
  param_get_int("Sys/Main/nPoints", &n);
  return n;
}

double chord_tolerance() { return model_context().eval.chord_tolerance.load(); }
void set_chord_tolerance(double tolerance) { model_context().eval.chord_tolerance = tolerance; }

int esc_pressed() {
  if (EscProbe probe = g_esc_probe.load()) return probe();
  return zor_esc_hit();
}
void set_esc_probe(EscProbe probe) { g_esc_probe = probe; }

int stock_block_box(double min[3], double max[3], int in_view) {
  // The stock block belongs to the machining part, reached through the
  // core's entry table; 0: there is no block.
  auto f = zor::shell::entry<int(double*, double*, int)>("StockBlockExtent");
  return f ? f(min, max, in_view) : 0;
}

void set_mesh_builder(MeshBuilder builder) { g_mesh_builder = builder; }
namespace {
// A hook as above.
std::atomic<MeshWalker> g_mesh_walker{nullptr};
}  // namespace
void set_mesh_walker(MeshWalker walker) { g_mesh_walker = walker; }
int walk_mesh(const void* mesh, MeshPolygonSink sink, void* target) {
  const MeshWalker w = g_mesh_walker;
  return w && mesh ? w(mesh, sink, target) : 0;
}
MeshBuilder mesh_builder() { return g_mesh_builder.load(); }

}  // namespace zor::model
