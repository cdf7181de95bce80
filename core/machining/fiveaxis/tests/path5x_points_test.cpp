/*
 * Checks a linked list of path points and its text form. Lists start from a null head, grow at the
 * end through Path5xPoint_Append, which returns 0 when it succeeds, and are released by
 * Path5xPoint_FreeList, which also clears the head.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiveaxis/path5x_points.h"

namespace {

Path5xPoint point(double x, int code) {
  Path5xPoint p{};
  p.x = x;
  p.y = -x;
  p.z = 0.5;
  p.k = 1;
  p.code = code;
  p.kind = 1;
  // A marker that the text form does not show; the append test reads it back to see that the whole
  // record was copied.
  p.spare = 77;
  return p;
}

std::string written(const Path5xPoint* list) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  EXPECT_TRUE(write_path5x_points(list, f));
  // The stream must be closed before text and size are read, as only a flush or close brings them
  // up to date. The buffer then belongs to the caller, hence the free below.
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

TEST(Path5xPoints, AppendKeepsOrderAndCopiesTheRecord) {
  Path5xPoint* head = nullptr;
  Path5xPoint p = point(1, 6);
  p.next = &p;  // the record's own link is never taken over
  ASSERT_EQ(Path5xPoint_Append(&head, &p), 0);
  // The same variable is overwritten for each append, so the values 1, 2, 3 survive only if every
  // node holds its own copy.
  ASSERT_EQ(Path5xPoint_Append(&head, &(p = point(2, 0))), 0);
  ASSERT_EQ(Path5xPoint_Append(&head, &(p = point(3, 4))), 0);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->x, 1);
  EXPECT_EQ(head->spare, 77);
  EXPECT_EQ(head->next->x, 2);
  EXPECT_EQ(head->next->next->x, 3);
  EXPECT_EQ(head->next->next->next, nullptr);
  Path5xPoint_FreeList(&head);
  EXPECT_EQ(head, nullptr);
}

TEST(Path5xPoints, TwoListsBuiltInTurnStaySeparate) {
  Path5xPoint* a = nullptr;
  Path5xPoint* b = nullptr;
  const Path5xPoint p = point(1, 0), q = point(2, 0);
  Path5xPoint_Append(&a, &p);
  Path5xPoint_Append(&b, &q);
  // Going back to the first list catches an end position remembered across lists: this node would
  // then land in b and na would be 1.
  Path5xPoint_Append(&a, &p);
  Path5xPoint_Append(&b, &q);
  int na = 0, nb = 0;
  for (auto* n = a; n; n = n->next) na += n->x == 1;
  for (auto* n = b; n; n = n->next) nb += n->x == 2;
  EXPECT_EQ(na, 2);
  EXPECT_EQ(nb, 2);
  Path5xPoint_FreeList(&a);
  Path5xPoint_FreeList(&b);
  // A list freed and built again starts from its new head.
  Path5xPoint_Append(&a, &p);
  EXPECT_EQ(a->next, nullptr);
  Path5xPoint_FreeList(&a);
}

TEST(Path5xPoints, MissingArgumentsAreRefused) {
  const Path5xPoint p = point(1, 0);
  Path5xPoint* head = nullptr;
  EXPECT_EQ(Path5xPoint_Append(nullptr, &p), 1);
  EXPECT_EQ(Path5xPoint_Append(&head, nullptr), 1);
  EXPECT_EQ(head, nullptr);
  Path5xPoint_FreeList(nullptr);
}

TEST(Path5xPoints, EachNodeIsThreeLines) {
  struct Case {
    double x;
    int code, kind;
    const char* text;
  };
  // Lines are the kind, then x y z and code, then the axis, with six decimals. For x = 0, y is
  // negative zero and keeps its sign in the text.
  const Case cases[] = {
      {1.25, 6, 1, "1\n1.250000 -1.250000 0.500000 6\n0.000000 0.000000 1.000000\n"},
      {0, 0, 1, "1\n0.000000 -0.000000 0.500000 0\n0.000000 0.000000 1.000000\n"},
      {-1234.5678915, 4, 3, "3\n-1234.567892 1234.567892 0.500000 4\n0.000000 0.000000 1.000000\n"},
  };
  for (const Case& c : cases) {
    Path5xPoint p = point(c.x, c.code);
    p.kind = c.kind;
    p.next = nullptr;
    EXPECT_EQ(written(&p), c.text) << c.x;
  }
  // An empty list still counts as written, with no text at all.
  EXPECT_EQ(written(nullptr), "");
}

}  // namespace
