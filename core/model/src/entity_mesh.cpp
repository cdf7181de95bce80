// The display mesh slot of surfaces and shells: built on demand by the
// mesh-machining layer, kept until rebuilt or freed. The slot is read and
// written under the display lock; a rebuild triangulates outside it, so the
// old mesh stays drawable until the swap.
#include "model/curve_tessellate.h"
#include "model/ent_list.h"
#include "model/eval_services.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

constexpr int kErrWrongType = 302;

bool has_mesh_slot(const Obj3D* e) { return e && (e->type & (kTypeSurface | kTypeShell)); }

}  // namespace

extern "C" {

void* EntityMesh_Build(Obj3D* entity, double accuracy) {
  MeshBuilder build = mesh_builder();
  if (!build || !entity) return nullptr;
  EntListNode* list = nullptr;
  if (!EntList_Prepend(&list, entity)) return nullptr;
  void* mesh = build(list, accuracy / 3, accuracy);
  EntList_Free(&list);
  return mesh;
}

int Obj3D_GetMesh(Obj3D* e, double accuracy) {
  if (!has_mesh_slot(e)) {
    error_message(kErrWrongType);
    return 0;
  }
  DisplayLock lock;
  if (!e->mesh) e->mesh = EntityMesh_Build(e, accuracy);
  return e->mesh ? 1 : 0;
}

int Obj3D_RebuildMesh(Obj3D* e, double accuracy) {
  if (!has_mesh_slot(e)) {
    error_message(kErrWrongType);
    return 0;
  }
  void* mesh = EntityMesh_Build(e, accuracy);
  if (!mesh) return 0;
  DisplayLock lock;
  free_mesh(e);
  e->mesh = mesh;
  return 1;
}

void Obj3D_FreeMesh(Obj3D* e) {
  if (!has_mesh_slot(e)) {
    error_message(kErrWrongType);
    return;
  }
  DisplayLock lock;
  free_mesh(e);
}

}  // extern "C"
