#pragma once
// Working memory of one search: an array taken from the model's allocator
// (so that tests can make it fail) and given back on every way out.
#include <cstddef>

#include "model/model_services.h"

namespace zor::model {

template <typename T>
class WorkArray {
 public:
  explicit WorkArray(std::size_t count)
      : data_(static_cast<T*>(model_malloc(sizeof(T) * (count ? count : 1)))), count_(data_ ? count : 0) {}
  ~WorkArray() { model_free(data_); }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return count_; }

 private:
  T* data_;
  std::size_t count_;
};

}  // namespace zor::model
