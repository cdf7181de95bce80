#include "utils/typed_states.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace utils {

struct TypedStates::Slots {
  // Recursive: a state's constructor may reach another state of the owner.
  std::recursive_mutex lock;
  // Keyed by the type's own type_info object, not by its name: modules name
  // their state types in anonymous namespaces, and two sources may use one
  // name (a compiler may compare such type_infos by name as text). A type
  // declared in a header has one type_info in the library that uses it.
  std::unordered_map<const std::type_info*, void*> by_type;
  std::vector<std::pair<void*, void (*)(void*)>> made;  // in the order made
};

TypedStates::TypedStates() : slots_(std::make_unique<Slots>()) {}

TypedStates::~TypedStates() {
  for (auto it = slots_->made.rbegin(); it != slots_->made.rend(); ++it) it->second(it->first);
}

void* TypedStates::slot(const std::type_info& type, void* (*make)(), void (*free)(void*)) {
  std::lock_guard<std::recursive_mutex> hold(slots_->lock);
  const std::type_info* key = &type;
  if (auto it = slots_->by_type.find(key); it != slots_->by_type.end()) return it->second;
  void* made = make();
  slots_->made.emplace_back(made, free);
  slots_->by_type.emplace(key, made);
  return made;
}

TypedStates& session_states() {
  static TypedStates* const states = new TypedStates;  // never destroyed: see the header
  return *states;
}

}  // namespace utils
