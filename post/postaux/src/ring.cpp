#include "ring.h"

namespace postaux {

template <class T>
TBorderedRingBuffer<T>::TBorderedRingBuffer(int a) : half_((a < 1 ? 1 : a) / 2) {
  kept_.push_back(std::make_unique<T>());  // the initial block
}

template <class T>
TBorderedRingBuffer<T>::~TBorderedRingBuffer() {
  // Every kept block leaves through the output, the ones after the current
  // block too: no block of the program is lost.
  if (output_) {
    for (auto& b : kept_) output_(b.get());
    output_(nullptr);
  }
}

template <class T>
void TBorderedRingBuffer<T>::Append() {
  const size_t window = 4 * static_cast<size_t>(half_) + 1;
  std::unique_ptr<T> block;
  if (kept_.size() >= window) {
    if (output_) output_(kept_.front().get());
    // The block handed out is emptied and becomes the new one.
    block = std::move(kept_.front());
    block->clear();
    kept_.pop_front();
    if (current_ > 0) --current_;
    if (lower_ > 0) --lower_;
  } else {
    block = std::make_unique<T>();
  }
  kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(current_ + 1), std::move(block));
  ++current_;
  const size_t newest = kept_.size() - 1;
  while (newest - lower_ > 2 * static_cast<size_t>(half_)) ++lower_;
}

template <class T>
void TBorderedRingBuffer<T>::Back() {
  if (current_ > lower_) --current_;
}

template <class T>
void TBorderedRingBuffer<T>::Forward() {
  if (current_ + 1 < kept_.size()) ++current_;
}

template <class T>
void TBorderedRingBuffer<T>::Move(int n) {
  // Never more steps than there are blocks: the borders stop the move anyway.
  const long long limit = static_cast<long long>(kept_.size());
  for (long long k = 0; k < limit && k < n; ++k) Forward();
  for (long long k = 0; k < limit && k < -static_cast<long long>(n); ++k) Back();
}

template <class T>
void TBorderedRingBuffer<T>::ClearCurrent() {
  kept_[current_] = std::make_unique<T>();
}

template class TBorderedRingBuffer<GFieldPointer>;

}  // namespace postaux
