// The sketch of picked entities as a metafile.
#include "model/sketch_writer.h"

#include <algorithm>
#include <vector>

#include "base/entry_table.h"
#include "model/curve_tessellate.h"
#include "model/entity_ops.h"
#include "model/entity_polylines.h"
#include "model/views.h"

namespace zor::model {
namespace {

using WmfInit = int(std::FILE*, double, double, double, double, int, double, double);
using WmfPolyline = int(std::FILE*, const double*, const double*, int);
using WmfTerm = int(std::FILE*);

// Writes the selected entities as polylines projected into view coordinates, through three
// metafile functions that are looked up by name in the shell's entries. WmfWriteSketch first
// gathers the extent of the whole selection, because WMF_Init takes it before anything is drawn,
// then sends each entity through put_entity and Metafile::put, and ends with WMF_Term. A step that
// fails ends the writing with 0.
struct Metafile {
  WmfPolyline* polyline;
  std::FILE* out;
  bool put(const Point3d* p, int n) const {
    if (n < 1) return true;
    std::vector<double> u(static_cast<size_t>(n)), v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ModelToView2(p[i].x, p[i].y, p[i].z, &u[i], &v[i]);
    return polyline(out, u.data(), v.data(), n) == 1;
  }
};

// The entity's lines; splines by their polyline within the tolerance.
bool put_entity(const Metafile& m, Obj3D* e) {
  if ((e->type & kTypeBits) == kTypeSpline) {
    Obj3D* approximation = Obj3D_ToPolylineDefTol(e);
    const CurveRecord* c = CurveOf(approximation);
    // A spline without a usable polyline counts as a failure, but the temporary entity is deleted
    // either way.
    const bool ok = c && m.put(c->points, c->count);
    if (approximation) Obj3D_Delete(approximation);
    return ok;
  }
  // Point groups count as written, so they draw nothing and do not stop the sketch.
  return for_each_point_group(e, [&](PointGroup kind, const Point3d* p, int n) {
           return kind == PointGroup::kPoint || m.put(p, n);
         }) != 0;
}

}  // namespace
}  // namespace zor::model

using namespace zor::model;

extern "C" {

void ViewExtentOfEntity(Obj3D* e, double* umin, double* vmin, double* umax, double* vmax) {
  ModelToView2(e->ext_min[0], e->ext_min[1], e->ext_min[2], umin, vmin);
  *umax = *umin;
  *vmax = *vmin;
  if (e->type & kTypePoint) return;
  // The bits of k choose max or min per axis: 5 is max x, min y, max z. All eight corners count,
  // since under a turned view any of them may be outermost.
  for (int k = 1; k < 8; ++k) {
    double u, v;
    ModelToView2(k & 1 ? e->ext_max[0] : e->ext_min[0], k & 2 ? e->ext_max[1] : e->ext_min[1],
                 k & 4 ? e->ext_max[2] : e->ext_min[2], &u, &v);
    *umin = std::min(*umin, u);
    *vmin = std::min(*vmin, v);
    *umax = std::max(*umax, u);
    *vmax = std::max(*vmax, v);
  }
}

int WmfWriteSketch(std::FILE* out, EntListNode* selection) {
  auto* init = zor::shell::entry<WmfInit>("WMF_Init");
  auto* polyline = zor::shell::entry<WmfPolyline>("WMF_Polyline");
  auto* term = zor::shell::entry<WmfTerm>("WMF_Term");
  if (!selection || !init || !polyline || !term) return 0;
  double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  for (EntListNode* n = selection; n; n = n->next) {
    double a, b, c, d;
    ViewExtentOfEntity(n->entity, &a, &b, &c, &d);
    // Starting from the first entity keeps the zeros above from pulling the origin into the
    // extent.
    if (n == selection) {
      u0 = a, v0 = b, u1 = c, v1 = d;
    } else {
      u0 = std::min(u0, a), v0 = std::min(v0, b), u1 = std::max(u1, c), v1 = std::max(v1, d);
    }
  }
  if (!init(out, u0, u1, v0, v1, 0, 0.2, 0.1)) return 0;
  const Metafile m{polyline, out};
  for (EntListNode* n = selection; n; n = n->next)
    if (n->entity && !put_entity(m, n->entity)) return 0;
  return term(out) == 1 ? 1 : 0;
}

}  // extern "C"
