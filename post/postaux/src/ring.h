#pragma once
// The ring of recent blocks: a window of at most 4H + 1 kept blocks
// (H = a / 2) with a current block that may move back at most 2H blocks
// from the newest. A full window hands its oldest block to the output
// callback when a block is appended; destruction hands out every kept block.
#include <deque>
#include <functional>
#include <memory>

#include "block.h"
#include "postaux/export.h"

namespace postaux {

using BlockOutput = std::function<void(GFieldPointer*)>;  // nullptr: end of the program

template <class T>
class TRingBuffer {
 public:
  virtual ~TRingBuffer() = default;
};

template <class T>
class POSTAUX_API TBorderedRingBuffer : public TRingBuffer<T> {
 public:
  explicit TBorderedRingBuffer(int a);
  ~TBorderedRingBuffer() override;

  void set_output(BlockOutput out) { output_ = std::move(out); }
  void Append();
  void Back();
  void Forward();
  void Move(int n);
  void ClearCurrent();

  T& current() { return *kept_[current_]; }
  int half() const { return half_; }
  size_t kept() const { return kept_.size(); }
  size_t current_index() const { return current_; }  // 0 is the oldest kept block

 private:
  std::deque<std::unique_ptr<T>> kept_;  // oldest first
  size_t current_ = 0;
  size_t lower_ = 0;  // Back stops here
  int half_;
  BlockOutput output_;
};

// Instantiated once, in the library, for the blocks; every member of it,
// the ones defined here too, is the library's to export.
extern template class TBorderedRingBuffer<GFieldPointer>;

// The ring as the program object holds it; the field operations reach the
// current block through it.
class GTSPTRingData : public TBorderedRingBuffer<GFieldPointer> {
 public:
  using TBorderedRingBuffer::TBorderedRingBuffer;
  GFieldPointer* currentElement() { return &current(); }
};

class GTHNDLBlock {
 public:
  explicit GTHNDLBlock(int a) : ring(std::make_unique<GTSPTRingData>(a)) {}
  virtual ~GTHNDLBlock() = default;
  std::unique_ptr<GTSPTRingData> ring;
};

}  // namespace postaux
