#pragma once
// The common run of the strategies that machine a triangulated model:
// the dialog on the stored stock block, the objects picked, the block
// settled, the safe plane set, the model triangulated, the passes made and
// everything released again on every way out.
#include "model/ent_list.h"
#include "toolpath/stock_block.h"

namespace zor::strategies {

// What a run has when the strategy's passes are made.
struct MeshRun {
  StockBlock block;          // as the dialog left it, also stored
  EntListNode* picked;       // the objects to machine (highlighted)
  EntListNode* stock;        // what the block was settled from
  double min[3], max[3];     // the block's corners
};

struct MeshStrategy {
  const char* name;  // the command's entry name, for the messages
  int kind;          // word 11 of the block: the pass runner's strategy kind
  // The strategy's dialog over the block read from the store; 1 on OK.
  int (*dialog)(StockBlock* block, void* context);
  void* context;
  // The passes; 1 when they ran (the points are on the path list). Null
  // while the strategy's passes are not part of the system.
  int (*passes)(MeshRun& run, void* context);
  // The floor-move switch given to the triangulation (the dialog's BBMove).
  bool floor_moves = true;
  // What the strategy asks between its dialog and the pick of the objects
  // (its guides, a toolpath); 1 goes on. Null: nothing.
  int (*before_pick)(void* context) = nullptr;
};

// 1 when the passes ran, else 0 (cancelled, nothing picked, no block, a
// failed triangulation, or passes that are not available).
int RunMeshStrategy(const MeshStrategy& strategy);

}  // namespace zor::strategies
