#pragma once
// The state of one open model, family by family, in one context object the
// document owns. Each module reaches its family through the active
// document (model_context()), never through a variable of its own, so two
// documents in one process keep their settings apart.
#include <atomic>
#include <string>

#include "model/model_document.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/undo.h"
#include "model/views.h"
#include "model/levels.h"
#include "model/work_planes.h"
#include "model_file_internal.h"

namespace zor::model {

// The document's header values and its title.
struct DocumentState {
  ModelHeader header;
  std::string title;
};

// The committed model and the entities not yet committed.
struct EntityListState {
  EntityList model;
  EntityList pending;
  std::atomic<int> changed{0};
};

// Freed ids are kept in a stack of blocks and reused last freed first.
inline constexpr int kIdBlockIds = 128;
struct IdBlock {
  int ids[kIdBlockIds];
  IdBlock* below;
};
struct IdPoolState {
  int counter = 0;
  int live = 0;
  IdBlock* top = nullptr;
  int fill = kIdBlockIds;
};

struct LevelState {
  LevelEntry* table = nullptr;
  int max = 0;  // N: entries 0..N
  int working = 1;
};

struct UndoState {
  UndoStep* steps = nullptr;
  int current = 0;
  int top = 0;
  int capacity = 0;
};

struct WorkPlaneState {
  WorkPlaneNode* head = nullptr;
};

// What the next pick takes: the pick mode, the type and colour masks and
// the point input's current marker.
inline constexpr int kAllPickBits = 65535;
struct PickState {
  int mode = 0;
  int type_mask = 223;
  int colour_mask = kAllPickBits;
  Obj3D* marker = nullptr;
};

// The colour and line style a new entity takes from its type.
struct AttributeCategory {
  int current;
  int setting;
  int style;
};
struct AttributeState {
  AttributeCategory categories[kCatCount] = {};
  int last_surface_colour = 0;
  bool initialised = false;
};

// The shaded display's settings kept with the model.
struct ShadeState {
  int shading = 0;
  int option = 0;
  double value = 0.0;
  float param_block[16] = {10.0f};
};

// The evaluation tolerances of the model's curves and surfaces.
struct EvalState {
  std::atomic<double> chord_tolerance{0.1};
};

// The model's views: the current one, the window of each view and the one
// before it, the arbitrary view's matrix and the view of the work plane.
struct ViewState {
  int current = 0;
  ViewWindow table[4] = {{0, 190, 0, 170}, {0, 190, 0, 170}, {0, 190, 0, 170}, {0, 190, 0, 170}};
  ViewWindow previous[4] = {};
  double m[9] = {};
  int work_view = 3;
};

struct ModelContext {
  DocumentState document;
  EntityListState entities;
  IdPoolState ids;
  LevelState levels;
  UndoState undo;
  WorkPlaneState work_planes;
  PickState picks;
  AttributeState attributes;
  ShadeState shade;
  EvalState eval;
  ViewState views;
  // What reading the model's file could not take over.
  file::ReadLosses read_losses;
};

// The context of the active document.
ModelContext& model_context();

}  // namespace zor::model
