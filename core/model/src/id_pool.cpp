// The pool of entity ids: freed ids are reused last freed first, before the
// counter gives a new one. Freed ids are kept in a stack of blocks of 128.
#include "model/model_services.h"
#include "model/obj3d.h"

namespace zor::model {
namespace {

constexpr int kBlockIds = 128;

struct IdBlock {
  int ids[kBlockIds];
  IdBlock* below;
};

int g_counter = 0;
int g_live = 0;
IdBlock* g_top = nullptr;
int g_fill = kBlockIds;

}  // namespace

int id_pool_fill_index() { return g_fill; }

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int Obj3D_NewId() {
  int id;
  if (!g_top) {
    id = ++g_counter;
  } else {
    id = g_top->ids[--g_fill];
    if (g_fill == 0) {
      IdBlock* below = g_top->below;
      model_free(g_top);
      g_top = below;
      g_fill = kBlockIds;
    }
  }
  ++g_live;
  return id;
}

int Obj3D_FreeId(int id) {
  if (g_fill == kBlockIds) {
    auto* block = static_cast<IdBlock*>(model_malloc(sizeof(IdBlock)));
    if (!block) return 0;
    block->below = g_top;
    g_top = block;
    g_fill = 0;
  }
  g_top->ids[g_fill++] = id;
  --g_live;
  return 1;
}

int Obj3D_LiveIdCount() { return g_live; }

int IdPool_BlockCount() {
  int n = 0;
  for (IdBlock* b = g_top; b; b = b->below) ++n;
  return n;
}

void IdPool_Reset() {
  while (g_top) {
    IdBlock* below = g_top->below;
    model_free(g_top);
    g_top = below;
  }
  g_counter = 0;
  g_fill = kBlockIds;
  g_live = 0;
}

}  // extern "C"
