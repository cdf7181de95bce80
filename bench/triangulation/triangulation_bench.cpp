// Costs of the shaded display's geometry: a bicubic NURBS surface of
// 200 x 200 patches triangulated at accuracy 0.01, and the shaded model
// drawn once on the off-screen OpenGL context. Each iteration is the whole
// job; the triangle count is reported beside the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/shell_state.h"
#include "mesh/ent_meshes.h"
#include "model/curve_tessellate.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/gdi_layer.h"
#include "model/obj3d.h"
#include "model/opengl_display.h"
#include "model/spline_surface.h"
#include "model/views.h"
#include "platform/window.h"
#include "../wavy_surface.h"

namespace {

Obj3D* MakeSurface(int patches) {
  Obj3D* e = MakeWavySurface(patches);
  // The extent is written by hand from the shape of the net: its poles lie in [0, patches] in x
  // and y and within 2 of zero in z, and with positive weights the surface cannot leave the box of
  // its poles.
  e->ext_min[0] = e->ext_min[1] = 0, e->ext_min[2] = -2;
  e->ext_max[0] = e->ext_max[1] = patches, e->ext_max[2] = 2;
  return e;
}

// A facet of k corners counts as the k - 2 triangles it splits into: 1 for a triangle, 2 for a
// quadrilateral.
int Triangles(const zor::mesh::EntMeshes& m) {
  int n = 0;
  for (int i = 0; i < m.MeshCount; ++i)
    for (int f = 0; f < m.Meshes[i]->FacetCount; ++f) n += m.Meshes[i]->Facets[f]->count - 2;
  return n;
}

void BM_TriangulateNurbs200(benchmark::State& state) {
  Obj3D* e = MakeSurface(static_cast<int>(state.range(0)));
  EntListNode* list = nullptr;
  EntList_Prepend(&list, e);
  int triangles = 0;
  for (auto _ : state) {
    // A new model in each iteration makes the triangulation start from nothing; its destruction
    // falls inside the timing too.
    zor::mesh::EntMeshes model;
    model.TriangulateEntities(0, list, 2, 2, 0, 0.01, 0.01, 0);
    triangles = Triangles(model);
  }
  state.counters["triangles"] = triangles;
  // Freeing the list does not free the surface it names, which is deleted separately.
  EntList_Free(&list);
  Obj3D_Delete(e);
}
BENCHMARK(BM_TriangulateNurbs200)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
// The same function under a second name, at 40 * 40 = 1600 and 80 * 80 = 6400 patches against
// 40000 above, shows how the cost grows with the patch count.
BENCHMARK(BM_TriangulateNurbs200)->Arg(40)->Arg(80)->Name("BM_TriangulateNurbsSmaller")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrawShadedNurbs200(benchmark::State& state) {
  HWND w = CreateWindowExA(0, "STATIC", "", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  zor::shell::set_graphic_window(w);
  zor::shell::set_graphic_size(800, 600);
  SethDC(GetDC(w));
  gks_init_pens();
  Obj3D* e = MakeSurface(200);
  e->state |= kStateVisible;
  e->level = 1;
  // Called before the loop, outside the timing, so that e->mesh is there for the polygon count
  // below.
  Obj3D_GetMesh(e, 0.01);
  int polygons = 0;
  // The counter travels through the void pointer, and the comma operator discards the new count so
  // that the callback returns 1 for each polygon.
  zor::model::walk_mesh(
      e->mesh, [](void* n, int, const double*, const double*) { return ++*static_cast<int*>(n), 1; }, &polygons);
  state.counters["polygons"] = polygons;
  SetView(3);
  // The surface covers 0 to 200 both ways, which leaves a margin of 10 on each side.
  ZoomToRect(-10, 210, -10, 210);
  ShadingOn();
  for (auto _ : state) RedrawGL();
  ShadingOff();
  Obj3D_Delete(e);
  gks_free_pens();
  SethDC(nullptr);
  // The shell's handle is cleared before the window is destroyed, so it never names a dead window.
  zor::shell::set_graphic_window(nullptr);
  DestroyWindow(w);
}
BENCHMARK(BM_DrawShadedNurbs200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
