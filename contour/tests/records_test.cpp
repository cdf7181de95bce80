#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "chain_ahead.h"
#include "contour/alloc.h"
#include "platform/sanitizer.h"
#include "test_util.h"
#include "platform/fault_injection.h"
#include "alloc_internal.h"

namespace {

using RecordsTest = EngineTest;

TEST_F(RecordsTest, AddElementLinksBothWaysAndFillsFields) {
  BCntElement* cur = nullptr;
  ASSERT_EQ(AddBCntElement(&cur, 7, 0, 0, 1, 2, 3, 0, 0, 0, 0.1, 0.2, 0.3, 0), 0);
  BCntElement* first = cur;
  EXPECT_EQ(first->prev, nullptr);
  EXPECT_EQ(first->next, nullptr);
  AddBCntElement(&cur, 9, 1, 0, 5, 2, 3, 0, 0, 0, 0, 0, 0, 4);
  BCntElement* third = cur;
  // Insert in the middle: the cursor is on the first element.
  BCntElement* mid = first;
  AddBCntElement(&mid, 8, 2, 1, 3, 2, 0, 3, 1, 1, 0, 0, 0, 2);
  EXPECT_EQ(first->next, mid);
  EXPECT_EQ(mid->prev, first);
  EXPECT_EQ(mid->next, third);
  EXPECT_EQ(third->prev, mid);
  EXPECT_EQ(mid->id, 8);
  EXPECT_EQ(mid->arcDir, 1);
  EXPECT_EQ(mid->codeIn, 0);
  EXPECT_EQ(mid->linkIn, nullptr);
  FreeBCntElements(&first);
  EXPECT_EQ(first, nullptr);
}

TEST_F(RecordsTest, CopiesKeepAllWordsAndTheirOwnLinks) {
  BCntElement* c = MakePolyline({{0, 0}, {1, 0}, {1, 1}});
  c->next->codeIn = 3;
  c->next->segLink2 = c;
  c->next->pointLink = 42;
  BCntElement* copy = nullptr;
  ASSERT_EQ(CopyBCntElements(c, &copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, c);
  EXPECT_EQ(copy->next->codeIn, 3);
  EXPECT_EQ(copy->next->segLink2, c);
  EXPECT_EQ(copy->next->pointLink, 42);
  EXPECT_EQ(copy->next->prev, copy);
  EXPECT_EQ(copy->next->cumLength, c->next->cumLength);
  // Every byte after the links.
  constexpr std::size_t kWords = offsetof(BCntElement, x);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(copy->next) + kWords,
                        reinterpret_cast<const char*>(c->next) + kWords,
                        sizeof(BCntElement) - kWords),
            0);

  BCntElement* one = nullptr;
  BCntElement* lone = MakePolyline({{5, 5}});
  EXPECT_EQ(CopyBCntElements(lone, &one), 0);
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(CopyBCntElementRange(lone, lone, &one), 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->next, nullptr);

  BCntElement* range = nullptr;
  EXPECT_EQ(CopyBCntElementRange(c->next, c->next, &range), 0);
  EXPECT_EQ(CountElements(range), 1);
  FreeBCntElements(&range);
  FreeBCntElements(&one);
  FreeBCntElements(&lone);
  FreeBCntElements(&copy);
  FreeBCntElements(&c);
}

TEST_F(RecordsTest, FailedCopyFreesThePartAndLeavesOutNull) {
  BCntElement* c = MakePolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  long live = ContourLiveBlocks();
  BCntElement* copy = reinterpret_cast<BCntElement*>(1);
  plat::fault::fail_after(plat::fault::Point::allocation, 2, plat::fault::Repeat::always);
  EXPECT_EQ(CopyBCntElements(c, &copy), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(ContourLiveBlocks(), live);
  FreeBCntElements(&c);
}

// A duplicated record holds the source's bytes and nothing of the block's
// last use, counts as a live block, and fails like any allocation.
TEST_F(RecordsTest, DuplicateCopiesEveryByteOfTheRecord) {
  BCntElement* c = MakePolyline({{0, 0}, {1, 2}});
  c->next->linkIn = c;
  c->next->codeOut = -3;
  void* used = ContourCalloc(sizeof(BCntElement));
  ASSERT_NE(used, nullptr);
  std::memset(used, 0xab, sizeof(BCntElement));
  ContourFree(used);
  const long live = ContourLiveBlocks();
  auto* d = static_cast<BCntElement*>(ContourDup(c->next, sizeof(BCntElement)));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(ContourLiveBlocks(), live + 1);
  EXPECT_EQ(std::memcmp(d, c->next, sizeof(BCntElement)), 0);
  ContourFree(d);
  {
    plat::fault::Injection fail(plat::fault::Point::allocation, 0);
    EXPECT_EQ(ContourDup(c, sizeof(BCntElement)), nullptr);
    EXPECT_EQ(fail.injected(), 1);
  }
  EXPECT_EQ(ContourLiveBlocks(), live);
  FreeBCntElements(&c);
}

TEST_F(RecordsTest, ReleaseFunctionsAcceptNull) {
  BCnt* list = nullptr;
  FreeBCntList(&list);
  FreeBCntList(nullptr);
  BCntElement* chain = nullptr;
  FreeBCntElements(&chain);
  CrossNode* cn = nullptr;
  FreeCrossNodeList(&cn);
  EXPECT_EQ(list, nullptr);
}

TEST_F(RecordsTest, AddBCntLinksAfterTheCursorAndRemoveUnlinks) {
  BCnt* cur = nullptr;
  AddBCnt(&cur, 1, nullptr, nullptr, 0);
  BCnt* list = cur;
  AddBCnt(&cur, 3, nullptr, nullptr, 1);
  BCnt* mid = list;
  AddBCnt(&mid, 2, nullptr, nullptr, 0);
  EXPECT_EQ(list->next, mid);
  EXPECT_EQ(mid->next, cur);
  EXPECT_EQ(cur->closed, 1);
  BCnt* head = list;
  EXPECT_EQ(RemoveBCnt(head, &list), head);
  EXPECT_EQ(list, mid);
  EXPECT_EQ(head->next, nullptr);
  FreeBCnt(head);
  BCnt stranger{};
  EXPECT_EQ(RemoveBCnt(&stranger, &list), nullptr);
  FreeBCntList(&list);
}


// Blocks come back zero-filled whatever their previous owner left in them,
// small ones and large ones alike, and keep their own storage.
TEST_F(RecordsTest, ReusedBlocksComeBackZeroFilledAndApart) {
  for (std::size_t size : {std::size_t{1}, sizeof(BCntElement), std::size_t{512}, std::size_t{4000}}) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 3; ++i) {
      auto* b = static_cast<unsigned char*>(ContourCalloc(size));
      ASSERT_NE(b, nullptr);
      std::memset(b, 0xA5, size);
      blocks.push_back(b);
    }
    EXPECT_GE(std::abs(blocks[1] - blocks[0]), static_cast<std::ptrdiff_t>(size)) << size;
    for (unsigned char* b : blocks) ContourFree(b);
    for (int i = 0; i < 3; ++i) {
      auto* b = static_cast<unsigned char*>(ContourCalloc(size));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(std::count(b, b + size, 0), static_cast<std::ptrdiff_t>(size)) << size;
      blocks[i] = b;
    }
    for (unsigned char* b : blocks) ContourFree(b);
  }
}

// The records AddBCnt and AddBCntElement make are not cleared before they
// are filled: made in blocks just freed full of other values, every field
// they do not take from their arguments still comes out zero.
TEST_F(RecordsTest, NewRecordsInReusedBlocksHoldOnlyTheirOwnValues) {
  for (int i = 0; i < 3; ++i) {
    void* e = ContourCalloc(sizeof(BCntElement));
    void* h = ContourCalloc(sizeof(BCnt));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(h, nullptr);
    std::memset(e, 0xA5, sizeof(BCntElement));
    std::memset(h, 0xA5, sizeof(BCnt));
    ContourFree(e);
    ContourFree(h);
  }
  BCntElement* cur = nullptr;
  ASSERT_EQ(AddBCntElement(&cur, 7, 1, -1, 1, 2, 3, 4, 5, 6, 0.1, 0.2, 0.3, 9), 0);
  BCntElement expect{};
  expect.id = 7;
  expect.kind = 1;
  expect.arcDir = -1;
  expect.x = 1;
  expect.y = 2;
  expect.z = 3;
  expect.cx = 4;
  expect.cy = 5;
  expect.radius = 6;
  expect.param = 0.1;
  expect.paramIn = 0.2;
  expect.paramOut = 0.3;
  expect.cumLength = 9;
  EXPECT_EQ(std::memcmp(cur, &expect, sizeof expect), 0);
  BCnt* head = nullptr;
  ASSERT_EQ(AddBCnt(&head, 5, cur, cur, 1), 0);
  EXPECT_EQ(head->id, 5);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->first, cur);
  EXPECT_EQ(head->last, cur);
  EXPECT_EQ(head->closed, 1);
  EXPECT_EQ(head->owner, nullptr);
  EXPECT_EQ(head->tag, 0);
  for (double v : {head->xmin, head->xmax, head->ymin, head->ymax, head->value1, head->value2})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(head->source, nullptr);
  EXPECT_EQ(head->sourceLink1, nullptr);
  EXPECT_EQ(head->sourceLink2, nullptr);
  FreeBCnt(head);
}

// A walk along a chain reads the links, the point, the length and the kind
// of each element: they lie in the record's first 64 bytes.
TEST(RecordLayoutTest, WalkedFieldsShareTheFirstLine) {
  const std::size_t walked[] = {
      offsetof(BCntElement, prev) + sizeof(BCntElement*),
      offsetof(BCntElement, next) + sizeof(BCntElement*),
      offsetof(BCntElement, x) + sizeof(double),
      offsetof(BCntElement, y) + sizeof(double),
      offsetof(BCntElement, cumLength) + sizeof(double),
      offsetof(BCntElement, kind) + sizeof(int),
      offsetof(BCntElement, arcDir) + sizeof(int)};
  for (std::size_t end : walked) EXPECT_LE(end, 64u);
}

#if !ZOR_ADDRESS_SANITIZER
// Element records start on a 64-byte line whatever smaller blocks were
// carved between them, so that their first line holds the fields a walk
// reads.
TEST(RecordPoolTest, ElementRecordsStartOnALine) {
  std::vector<void*> blocks;
  for (std::size_t small : {std::size_t{8}, std::size_t{24}, std::size_t{40}, std::size_t{56}})
    for (int i = 0; i < 3; ++i) {
      void* s = ContourCalloc(small);
      void* e = ContourCalloc(sizeof(BCntElement));
      ASSERT_NE(s, nullptr);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 64, 0u) << small << " " << i;
      blocks.push_back(s);
      blocks.push_back(e);
    }
  for (void* p : blocks) ContourFree(p);
}

// Element records carved one after another lie chain_ahead::kElementStride
// bytes apart, the distance walks along a chain touch ahead by.
TEST(RecordPoolTest, ChainRecordsLieOneStrideApart) {
  if (ContourLiveBlocks() != 0) GTEST_SKIP() << "blocks of another test are still live";
  BCntElement* first = nullptr;
  BCntElement* cur = nullptr;
  std::vector<std::uintptr_t> at;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(AddBCntElement(&cur, i, 1, 0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    if (!first) first = cur;
    at.push_back(reinterpret_cast<std::uintptr_t>(cur));
  }
  for (int i = 1; i < 4; ++i) EXPECT_EQ(at[i] - at[i - 1], chain_ahead::kElementStride) << i;
  FreeBCntElements(&first);
}

// Once every block is free, records of a chain built next lie one after
// the other again, whatever order the last operation freed its records in:
// walking a long chain then moves through memory in one direction.
TEST(RecordPoolTest, AllFreedStartsAgainInOrder) {
  if (ContourLiveBlocks() != 0) GTEST_SKIP() << "blocks of another test are still live";
  constexpr int kCount = 20000;  // more than one chunk of 192-byte records
  std::vector<void*> blocks(kCount);
  for (void*& p : blocks) ASSERT_NE(p = ContourCalloc(192), nullptr);
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (void* p : blocks) ContourFree(p);
  ASSERT_EQ(ContourLiveBlocks(), 0);
  for (void*& p : blocks) ASSERT_NE(p = ContourCalloc(192), nullptr);
  int backwards = 0;
  for (int i = 1; i < kCount; ++i)
    if (reinterpret_cast<std::uintptr_t>(blocks[i]) < reinterpret_cast<std::uintptr_t>(blocks[i - 1])) ++backwards;
  EXPECT_LE(backwards, 2);  // at most a step into the next chunk
  for (void* p : blocks) ContourFree(p);
}

// A chain's elements freed together are freed as ContourFree frees them one
// after the other: the count drops by their number, the next blocks taken
// are the same ones in the same order, and freeing the last live blocks
// starts carving again at the first chunk.
TEST(RecordPoolTest, ChainFreedTogetherIsFreedElementByElement) {
  if (ContourLiveBlocks() != 0) GTEST_SKIP() << "blocks of another test are still live";
  auto chainOf = [](int n, std::vector<void*>* blocks) {
    BCntElement* cur = nullptr;
    BCntElement* first = nullptr;
    blocks->clear();
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(AddBCntElement(&cur, i, 1, 0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
      if (!first) first = cur;
      blocks->push_back(cur);
    }
    return first;
  };
  std::vector<void*> chain, again, oneByOne, together;
  for (bool linked : {false, true}) {
    void* holder = ContourCalloc(8);
    BCntElement* first = chainOf(5, &chain);
    ASSERT_EQ(ContourLiveBlocks(), 6);
    if (linked) {
      FreeBCntElements(&first);
    } else {
      for (void* b : chain) ContourFree(b);
    }
    EXPECT_EQ(ContourLiveBlocks(), 1);
    BCntElement* next = chainOf(5, &again);
    (linked ? together : oneByOne) = again;
    FreeBCntElements(&next);
    ContourFree(holder);
    // With no block live, the pool starts over at its first chunk.
    first = chainOf(2, &chain);
    if (linked) {
      FreeBCntElements(&first);
    } else {
      for (void* b : chain) ContourFree(b);
    }
    ASSERT_EQ(ContourLiveBlocks(), 0);
    void* fresh = ContourCalloc(sizeof(BCntElement));
    (linked ? together : oneByOne).push_back(fresh);
    ContourFree(fresh);
  }
  EXPECT_EQ(together, oneByOne);
}

// A list of contours freed together is freed as FreeBCnt frees them one
// after the other, each contour's elements before its record: the count
// drops by their number, the next blocks taken are the same ones in the
// same order, and freeing the last live blocks starts carving again at the
// first chunk.
TEST(RecordPoolTest, ListFreedTogetherIsFreedContourByContour) {
  if (ContourLiveBlocks() != 0) GTEST_SKIP() << "blocks of another test are still live";
  const auto listOf = [] {
    BCnt* list = nullptr;
    BCnt* cur = nullptr;
    for (int n : {2, 0, 3}) {
      BCntElement* first = nullptr;
      BCntElement* e = nullptr;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(AddBCntElement(&e, i, 1, 0, i, n, 0, 0, 0, 0, 0, 0, 0, 0), 0);
        if (!first) first = e;
      }
      EXPECT_EQ(AddBCnt(&cur, n, first, e, 0), 0);
      if (!list) list = cur;
    }
    return list;
  };
  const auto drop = [](BCnt* list, bool together) {
    if (together) {
      FreeBCntList(&list);
      EXPECT_EQ(list, nullptr);
    } else {
      while (list) {
        BCnt* n = list->next;
        FreeBCnt(list);
        list = n;
      }
    }
  };
  std::vector<void*> oneByOne, together;
  for (bool linked : {false, true}) {
    std::vector<void*>& taken = linked ? together : oneByOne;
    void* holder = ContourCalloc(8);
    drop(listOf(), linked);
    EXPECT_EQ(ContourLiveBlocks(), 1);
    for (int i = 0; i < 5; ++i) taken.push_back(ContourCalloc(sizeof(BCntElement)));
    for (int i = 0; i < 3; ++i) taken.push_back(ContourCalloc(sizeof(BCnt)));
    for (void* p : taken) ContourFree(p);
    ContourFree(holder);
    // With no block live, the pool starts over at its first chunk.
    drop(listOf(), linked);
    ASSERT_EQ(ContourLiveBlocks(), 0);
    void* fresh = ContourCalloc(sizeof(BCntElement));
    taken.push_back(fresh);
    ContourFree(fresh);
  }
  EXPECT_EQ(together, oneByOne);
}

// A freed block is the first one taken again for a size of its class, the
// last freed first, whichever way the block is asked for (a size of 0 is
// one of 1); a size of another class leaves it where it is.
TEST(RecordPoolTest, FreedBlocksAreTakenAgainLastFirstWithinTheirClass) {
  void* keep = ContourCalloc(8);  // no rewind in between
  ASSERT_NE(keep, nullptr);
  struct Case {
    std::size_t freed, taken, other;
  } cases[] = {{1, 0, 17}, {0, 16, 32}, {17, 32, 1}, {sizeof(BCntElement), 160, 128},
               {sizeof(BCnt), 128, 144}, {497, 512, 496}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freed << " " << c.taken << " " << c.other);
    void* a = ContourAllocFilled(c.freed);
    void* b = ContourCalloc(c.freed);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ContourFree(a);
    ContourFree(b);
    void* o = ContourAllocFilled(c.other);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o, a);
    EXPECT_NE(o, b);
    void* first = ContourAllocFilled(c.taken);
    static const unsigned char bytes[512] = {};
    void* second = ContourDup(bytes, c.taken);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    for (void* p : {o, first, second}) ContourFree(p);
  }
  ContourFree(keep);
}
#endif

}  // namespace
