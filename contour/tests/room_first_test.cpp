#include "room_first.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace {

// The room serves one request at a time, none longer than itself, and
// comes back when given back; every other request goes to the heap.
TEST(RoomFirstTest, ServesOneShortRequestFromItsRoom) {
  RoomFirst<64> room;
  const auto inRoom = [&room](const void* p) {
    const auto* b = reinterpret_cast<const std::byte*>(&room);
    return p >= b && p < b + sizeof room;
  };
  void* first = room.allocate(48, alignof(double));
  EXPECT_TRUE(inRoom(first));
  void* second = room.allocate(16, alignof(double));  // the room is taken
  EXPECT_FALSE(inRoom(second));
  room.deallocate(second, 16, alignof(double));
  room.deallocate(first, 48, alignof(double));
  void* longer = room.allocate(72, alignof(double));
  EXPECT_FALSE(inRoom(longer));
  void* again = room.allocate(64, alignof(double));  // given back, it serves again
  EXPECT_EQ(again, first);
  room.deallocate(again, 64, alignof(double));
  room.deallocate(longer, 72, alignof(double));
  // A row that grows out of the room keeps its values and frees the room.
  std::pmr::vector<double> row(&room);
  row.reserve(8);
  EXPECT_TRUE(inRoom(row.data()));
  for (int i = 0; i < 20; ++i) row.push_back(i);
  EXPECT_FALSE(inRoom(row.data()));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(row[i], i);
  void* freed = room.allocate(8, alignof(double));
  EXPECT_TRUE(inRoom(freed));
  room.deallocate(freed, 8, alignof(double));
}

}  // namespace
