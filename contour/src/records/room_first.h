#pragma once
// A memory resource with room of its own for one short row (RoomFirst).
#include <cstddef>
#include <memory_resource>

// A resource that serves the first request of up to `Bytes` bytes from room
// of its own and every other from the heap: a row that stays short costs no
// allocation, and one that grows gives back what it outgrows.
template <std::size_t Bytes>
class RoomFirst final : public std::pmr::memory_resource {
 public:
  RoomFirst() = default;
  RoomFirst(const RoomFirst&) = delete;
  RoomFirst& operator=(const RoomFirst&) = delete;

 private:
  void* do_allocate(std::size_t bytes, std::size_t align) override {
    if (!taken_ && bytes <= Bytes && align <= alignof(std::max_align_t)) {
      taken_ = true;
      return room_;
    }
    return std::pmr::new_delete_resource()->allocate(bytes, align);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
    if (p == room_)
      taken_ = false;
    else
      std::pmr::new_delete_resource()->deallocate(p, bytes, align);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
    return this == &o;
  }
  alignas(std::max_align_t) std::byte room_[Bytes];
  bool taken_ = false;
};
