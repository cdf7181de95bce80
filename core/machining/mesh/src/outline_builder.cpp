// Setting up the outline builder and handing its outline over as a
// polyline of the model.
#include "mesh/outline_builder.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::mesh {

namespace {

constexpr int kErrNoMemory = 201;
constexpr int kErrInterrupted = 702;

}  // namespace

OutlineBuilder::~OutlineBuilder() { ReleaseModel(); }

// Deletes the model only when this builder created it; a borrowed one is just forgotten. Clearing
// both fields makes a repeated call harmless, as the destructor and the error paths need.
void OutlineBuilder::ReleaseModel() {
  // The grid names the model: it goes with it.
  Grid.MeshGridClear();
  if (OwnsModel) delete Model;
  Model = nullptr;
  OwnsModel = 0;
}

// Borrows the given model, or triangulates the entities into one it owns. On a nonzero code the
// model is already released, so OutlineAtLevel then reports failure.
int OutlineBuilder::BuildEntMeshes(EntListNode* entities, EntMeshes* model, double diameter, double accuracy,
                                   int levelMode, double levelOffset) {
  ReleaseModel();
  const double a = accuracy;
  // The diameter never falls below the accuracy, so a caller may pass 0. It is also the tracer's
  // step length.
  const double D = std::max(diameter, a);
  Accuracy = a;
  QuarterTol = a / 4.0;
  SixthTol = a / 6.0;
  LevelTol = a / 20.0;
  LevelMode = levelMode;
  LevelOffset = levelOffset;
  // Half the accuracy, capped at 0.2: accuracy 0.1 gives 0.05 and an allowance of 0.025, accuracy
  // 1 gives 0.2 and 0.1.
  const double q = std::min(a / 2.0, 0.2);
  Allowance = q / 2.0;
  Diameter = TraceStep = D;
  Length = Radius = D / 2.0;
  CornerR = TaperHeight = TaperAngle = 0.0;
  if (model) {
    Model = model;
  } else {
    Model = new EntMeshes();
    OwnsModel = 1;
    const int code = Model->TriangulateEntities(1, entities, 1, 0, 0, q, q, 0);
    if (code != 0) {
      ReleaseModel();
      return code;
    }
  }
  const int code = Grid.MeshGridBuild(Model, a, Allowance, D, 0.0, 0.0, 0.0, D / 2.0, 2.0);
  if (code != 0) {
    ReleaseModel();
    return code;
  }
  // Sets only the height written into the finished polyline, not where the tracing happens. A
  // model from -5 to 15 with no offset gives 15, 5 and -5 for modes 1 to 3.
  switch (LevelMode) {
    case 0: LevelZ = LevelOffset; break;
    case 1: LevelZ = Model->BoxMax.z + LevelOffset; break;
    case 2: LevelZ = (Model->BoxMax.z + Model->BoxMin.z) / 2.0 + LevelOffset; break;
    case 3: LevelZ = Model->BoxMin.z + LevelOffset; break;
    default: break;
  }
  return 0;
}

// Returns a one-node list that the caller must free, or null with a nonzero result.
EntListNode* OutlineBuilder::OutlineAtLevel(int* result) {
  *result = 0;
  EntListNode* list = nullptr;
  if (!Model) {
    *result = 1;
    return nullptr;
  }
  const double a = Accuracy, D = Diameter;
  // More than ten diameters under the lowest vertex, so no contact height comes near it. With
  // diameter 10 and accuracy 0.1 it lies 111 below, and the two outer levels 0.05 to either side.
  const double ref = Model->BoxMin.z - (D + a + 1.0) * 10.0;
  AboveZ = ref + 2.0 * a / 4.0;
  BandHigh = ref + 0.9 * a / 4.0;
  BelowZ = ref - 2.0 * a / 4.0;
  // The start: the leftmost vertex of the model (first one on ties).
  double sx = 1e300, sy = 0.0;
  for (int m = 0; m < Model->MeshCount; ++m) {
    const SurfaceMesh& mesh = *Model->Meshes[m];
    for (int f = 0; f < mesh.FacetCount; ++f) {
      const IntTripleArray* facet = mesh.Facets[f];
      for (int k = 0; facet && k < facet->count; ++k) {
        const int i = facet->a[k];
        // A negative index names an extra vertex by its magnitude, so -3 reads ExtraVertices[3].
        // Indices out of range are skipped.
        if (i >= 0 ? i >= mesh.Vertices.count : -i >= mesh.ExtraVertices.count) continue;
        const MeshPoint& v = i >= 0 ? mesh.Vertices[i] : mesh.ExtraVertices[-i];
        if (v.x < sx) sx = v.x, sy = v.y;
      }
    }
  }
  *result = sx < 1e299 ? TraceOutline(sx, sy) : 1;
  if (*result == 0) {
    Obj3D* line = Obj3D_CreatePolyline(PointCount);
    if (line) {
      model::DisplayLock lock;
      CurveRecord* c = CurveOf(line);
      for (int i = 0; i < PointCount; ++i) c->points[i] = Point3d{Points[i].u, Points[i].v, LevelZ};
      c->count = PointCount;
      Obj3D_UpdateExtent(line);
    }
    if (line && EntList_Prepend(&list, line)) return list;
    // The entity or the node naming it could not be made: the entity's
    // maker has told the user, the node's is told here.
    if (line) {
      Obj3D_Delete(line);
      zor_error_message(kErrNoMemory);
    }
    *result = 1;
    ReleaseModel();
    return nullptr;
  }
  ReleaseModel();
  if (*result == -1) zor_error_message(kErrInterrupted);
  if (*result == 1) zor_error_message(kErrNoMemory);
  return nullptr;
}

// The contact point is copied out because it sits in the grid's shared query state, which belongs
// to the latest drop.
OutlineBuilder::Probe OutlineBuilder::Query(const Point2& p) {
  double pt[3] = {p.u, p.v, 0.0};
  int kind = 0;
  Grid.MeshGridDrop(&kind, pt);
  return Probe{pt[2], Point2{Grid.Query.ContactPoint.x, Grid.Query.ContactPoint.y}};
}

}  // namespace zor::mesh
