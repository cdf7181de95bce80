#pragma once
// What the strategies' steps release on every way out: a temporary entity
// of the model and the progress bar.
#include <memory>

#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::strategies {

struct EntityDeleter {
  void operator()(Obj3D* e) const { Obj3D_Delete(e); }
};
using OwnedEntity = std::unique_ptr<Obj3D, EntityDeleter>;

// The progress bar (message 0) from construction to destruction.
struct ProgressScope {
  ProgressScope() { model::init_progress(0); }
  ~ProgressScope() { model::close_progress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

}  // namespace zor::strategies
