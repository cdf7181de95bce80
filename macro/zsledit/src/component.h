#pragma once
// The editor's handle on its text-editing component: every message goes
// through the component's direct function with its direct pointer.
#include <type_traits>

#include "platform/win_types.h"

namespace zsledit {

using DirectFunction = LRESULT (*)(void* component, UINT msg, WPARAM w, LPARAM l);

class Component {
 public:
  Component() = default;
  Component(DirectFunction fn, void* component) : fn_(fn), component_(component) {}
  LRESULT operator()(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return fn_(component_, msg, w, l); }
  template <class P>
  LRESULT operator()(UINT msg, WPARAM w, P* l) const {
    return fn_(component_, msg, w, reinterpret_cast<LPARAM>(l));
  }
  explicit operator bool() const { return fn_ != nullptr; }

 private:
  DirectFunction fn_ = nullptr;
  void* component_ = nullptr;
};

}  // namespace zsledit
