#pragma once
// A table of values by the address of their key, made from a memory
// resource: open addressing over one block of slots.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory_resource>

// Values by the address of their key, in a table of slots found by that
// address: sized once for the most keys a caller expects, a look-up is a
// multiplication and a probe or two, with no node made for an entry. Should
// more come, the table grows, which moves its values. The values' slots are
// left as they come (a value is read only where its key is filed) and are
// filled by the caller. A key is never null: a null marks an empty slot.
template <class Key, class Value>
class AddressTable {
 public:
  AddressTable(size_t most, std::pmr::memory_resource* pool) : pool_(pool) {
    Make(Capacity(most));
  }
  ~AddressTable() { Drop(keys_, capacity_); }
  AddressTable(const AddressTable&) = delete;
  AddressTable& operator=(const AddressTable&) = delete;
  size_t size() const { return count_; }
  // The capacity for `most` entries, kept below three quarters full.
  static size_t Capacity(size_t most) { return std::bit_ceil(most + most / 2 + 2); }
  Value* Find(const Key* k) {
    for (size_t i = Home(k);; i = (i + 1) & (capacity_ - 1)) {
      if (keys_[i] == k) return &values_[i];
      if (!keys_[i]) return nullptr;
    }
  }
  const Value* Find(const Key* k) const { return const_cast<AddressTable*>(this)->Find(k); }
  // The slot of k, which holds none yet, for the caller to fill; valid
  // until the next Add.
  Value* Add(Key* k) {
    if (4 * (count_ + 1) > 3 * capacity_) Grow();
    ++count_;
    return Place(k);
  }
  // f(key, value) for each entry, until f gives other than 0.
  template <class F>
  int ForEach(F f) {
    for (size_t i = 0; i < capacity_; ++i)
      if (keys_[i])
        if (int r = f(keys_[i], &values_[i])) return r;
    return 0;
  }

 private:
  static int Shift(size_t capacity) { return 64 - std::countr_zero(capacity); }
  size_t Home(const Key* k) const {
    return (reinterpret_cast<uintptr_t>(k) * 0x9E3779B97F4A7C15ull) >> shift_;
  }
  // The slots in one block: the values' row, then the keys' row, set empty.
  static_assert(alignof(Value) >= alignof(Key*) && sizeof(Value) % alignof(Value) == 0);
  static size_t Bytes(size_t capacity) { return capacity * (sizeof(Value) + sizeof(Key*)); }
  void Make(size_t capacity) {
    values_ = static_cast<Value*>(pool_->allocate(Bytes(capacity), alignof(Value)));
    keys_ = reinterpret_cast<Key**>(values_ + capacity);
    std::fill_n(keys_, capacity, nullptr);
    capacity_ = capacity;
    shift_ = Shift(capacity);
  }
  void Drop(Key** keys, size_t capacity) {
    pool_->deallocate(reinterpret_cast<Value*>(keys) - capacity, Bytes(capacity), alignof(Value));
  }
  Value* Place(Key* k) {
    size_t i = Home(k);
    while (keys_[i]) i = (i + 1) & (capacity_ - 1);
    keys_[i] = k;
    return &values_[i];
  }
  void Grow() {
    Key** keys = keys_;
    Value* values = values_;
    const size_t capacity = capacity_;
    Make(2 * capacity);
    for (size_t i = 0; i < capacity; ++i)
      if (keys[i]) *Place(keys[i]) = values[i];
    Drop(keys, capacity);
  }
  std::pmr::memory_resource* pool_;
  Key** keys_ = nullptr;
  Value* values_ = nullptr;
  size_t capacity_ = 0;
  int shift_ = 0;
  size_t count_ = 0;
};
