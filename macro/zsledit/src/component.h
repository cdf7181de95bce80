#pragma once
// The editor's handle on its text-editing component: every message goes
// through the component's direct function with its direct pointer.
#include <string>

#include "platform/win_types.h"
#include "utils/text_buffer.h"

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
  // The text of [begin, end) (empty for an empty range).
  std::string text(long begin, long end) const {
    if (end <= begin) return {};
    std::string s(size_t(end - begin) + 1, '\0');
    utils::EditTextRange r{begin, end, s.data()};
    (*this)(utils::edit_msg::kGetTextRange, 0, &r);
    s.resize(size_t(end - begin));
    return s;
  }
  std::string text() const { return text(0, long((*this)(utils::edit_msg::kGetLength))); }

 private:
  DirectFunction fn_ = nullptr;
  void* component_ = nullptr;
};

}  // namespace zsledit
