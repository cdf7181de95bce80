// The pool of entity ids: freed ids are reused last freed first, before the
// counter gives a new one. Freed ids are kept in a stack of blocks of 128.
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model_context.h"

namespace zor::model {
namespace {

constexpr int kBlockIds = kIdBlockIds;

IdPoolState& pool() { return model_context().ids; }

}  // namespace

int id_pool_fill_index() { return pool().fill; }

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int Obj3D_NewId() {
  int id;
  if (!pool().top) {
    id = ++pool().counter;
  } else {
    id = pool().top->ids[--pool().fill];
    if (pool().fill == 0) {
      IdBlock* below = pool().top->below;
      model_free(pool().top);
      pool().top = below;
      pool().fill = kBlockIds;
    }
  }
  ++pool().live;
  return id;
}

int Obj3D_FreeId(int id) {
  if (pool().fill == kBlockIds) {
    auto* block = static_cast<IdBlock*>(model_malloc(sizeof(IdBlock)));
    if (!block) return 0;
    block->below = pool().top;
    pool().top = block;
    pool().fill = 0;
  }
  pool().top->ids[pool().fill++] = id;
  --pool().live;
  return 1;
}

int Obj3D_LiveIdCount() { return pool().live; }

int IdPool_BlockCount() {
  int n = 0;
  for (IdBlock* b = pool().top; b; b = b->below) ++n;
  return n;
}

void IdPool_Reset() {
  while (pool().top) {
    IdBlock* below = pool().top->below;
    model_free(pool().top);
    pool().top = below;
  }
  pool().counter = 0;
  pool().fill = kBlockIds;
  pool().live = 0;
}

}  // extern "C"
