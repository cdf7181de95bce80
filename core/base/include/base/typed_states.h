#pragma once
// States kept by type: each module names a type of its own and finds its
// state under it, made (default-constructed) on first use and freed with
// the owner, last made first. The session and each document keep theirs so.
#include <memory>
#include <typeinfo>

namespace zor::base {

class TypedStates {
 public:
  TypedStates();
  ~TypedStates();
  TypedStates(const TypedStates&) = delete;
  TypedStates& operator=(const TypedStates&) = delete;

  template <typename T>
  T& get() {
    return *static_cast<T*>(
        slot(typeid(T), [] { return static_cast<void*>(new T); }, [](void* p) { delete static_cast<T*>(p); }));
  }

 private:
  void* slot(const std::type_info& type, void* (*make)(), void (*free)(void*));

  struct Slots;
  std::unique_ptr<Slots> slots_;
};

}  // namespace zor::base
