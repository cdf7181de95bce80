/*
 * Keeps one object per type for its owner, made on first request and found again by its type. The
 * lock is held while an object is made, so two threads cannot both make it.
 */
#include "base/typed_states.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zor::base {

struct TypedStates::Slots {
  // Recursive: a state's constructor may reach another state of the owner.
  std::recursive_mutex lock;
  std::unordered_map<std::type_index, void*> by_type;
  std::vector<std::pair<void*, void (*)(void*)>> made;  // in the order made
};

TypedStates::TypedStates() : slots_(std::make_unique<Slots>()) {}

TypedStates::~TypedStates() {
  // Newest first: a state reached from another's constructor was recorded earlier, so it outlives
  // the one using it.
  for (auto it = slots_->made.rbegin(); it != slots_->made.rend(); ++it) it->second(it->first);
}

void* TypedStates::slot(const std::type_info& type, void* (*make)(), void (*free)(void*)) {
  std::lock_guard<std::recursive_mutex> hold(slots_->lock);
  const std::type_index key(type);
  if (auto it = slots_->by_type.find(key); it != slots_->by_type.end()) return it->second;
  void* made = make();
  slots_->made.emplace_back(made, free);
  slots_->by_type.emplace(key, made);
  return made;
}

}  // namespace zor::base
