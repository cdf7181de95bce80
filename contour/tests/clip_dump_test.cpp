/*
 * Tests of clipping contours into inside and outside lists, and of a binary dump of contour lists.
 * The clip tests pass one input list through a region or plain clip contours, then check piece
 * counts, lengths, error codes and the live block count. The dump tests write a list to a
 * temporary file, take its bytes and read them back whole, cut short or altered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "test_util.h"
#include "platform/fault_injection.h"
#include "contour/clip.h"
#include "contour_dump.h"

namespace {

using ClipTest = EngineTest;

// Builds a one-element region list from a rectangle and optional islands. The outline and islands
// go over to the region, so callers free only the region and not the contours they passed in.
BCntRegion* SquareRegion(double x0, double y0, double x1, double y1, BCnt* islands = nullptr) {
  BCntRegion* r = nullptr;
  AddBCntRegion(&r, 1, MakeRect(x0, y0, x1, y1), islands, nullptr, nullptr);
  return r;
}

TEST_F(ClipTest, ClosedContourCrossingTheBoundaryTwice) {
  BCntRegion* region = SquareRegion(0, 0, 10, 10);
  BCnt* c = MakeRect(5, 2, 15, 8);
  BCnt *in = nullptr, *out = nullptr;
  ASSERT_EQ(ClipContoursByRegion(c, region, &in, &out), 0);
  ASSERT_EQ(CountContours(in), 1);
  ASSERT_EQ(CountContours(out), 1);
  // The rectangle crosses x = 10 at (10, 2) and (10, 8). Its start at x = 5 lies within the inside
  // part, so the stretches before and after the start must be joined to give one piece of length
  // 16 instead of two.
  EXPECT_NEAR(in->last->cumLength, 5 + 6 + 5, 1e-9);
  EXPECT_NEAR(out->last->cumLength, 5 + 6 + 5, 1e-9);
  EXPECT_EQ(c->first->x, 5);  // the input is not changed
  FreeBCntList(&in);
  FreeBCntList(&out);
  FreeBCntList(&c);
  FreeBCntRegions(&region);
}

TEST_F(ClipTest, WholeContoursIslandsAndEmptyRegions) {
  BCnt* hole = MakeRect(3, 3, 7, 7);
  BCntRegion* region = SquareRegion(0, 0, 10, 10, hole);
  BCnt* list = MakeRect(1, 1, 2, 2, true, 1);        // inside
  list->next = MakeRect(20, 20, 21, 21, true, 2);    // outside
  list->next->next = MakeRect(4, 4, 5, 5, true, 3);  // inside the island: outside
  BCnt *in = nullptr, *out = nullptr;
  ASSERT_EQ(ClipContoursByRegion(list, region, &in, &out), 0);
  ASSERT_EQ(CountContours(in), 1);
  EXPECT_EQ(in->id, 1);
  ASSERT_EQ(CountContours(out), 2);
  FreeBCntList(&in);
  FreeBCntList(&out);
  // A null region encloses nothing, so all three contours come out as outside. The same input list
  // serves all three clip calls, which works only because clipping leaves it intact.
  ASSERT_EQ(ClipContoursByRegion(list, nullptr, &in, &out), 0);
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(CountContours(out), 3);
  FreeBCntList(&out);
  // The same through plain clip contours.
  BCnt* clip = MakeRect(0, 0, 10, 10);
  ASSERT_EQ(ClipContoursByContours(list, clip, &in, &out), 0);
  // Clip contours carry no island here, so the rectangle with id 3 now counts as inside along with
  // id 1.
  EXPECT_EQ(CountContours(in), 2);
  EXPECT_EQ(CountContours(out), 1);
  FreeBCntList(&in);
  FreeBCntList(&out);
  FreeBCntList(&clip);
  FreeBCntList(&list);
  FreeBCntRegions(&region);
}

TEST_F(ClipTest, EscLeavesBothOutputsEmptyAndNothingLeaked) {
  // The hook is a plain function pointer, so its lambda can't capture, and the counter has to be
  // static. The first poll lets the work go on; later ones ask for a stop.
  static int calls = 0;
  ContourHostHooks h{[] { return ++calls > 1 ? 1 : 0; }, nullptr, nullptr};
  BCntRegion* region = SquareRegion(0, 0, 10, 10);
  BCnt* c = MakeRect(5, 2, 15, 8);
  c->next = MakeRect(-5, 2, 5, 8);
  // Counted after the inputs are built, so that any difference later comes from the clip call
  // alone.
  long live = ContourLiveBlocks();
  SetContourHostHooks(&h);
  ProgressPush();  // the caller's level stays
  // Junk start values prove that the call itself sets both outputs to null, even when it is
  // stopped.
  BCnt* in = reinterpret_cast<BCnt*>(0x10);
  BCnt* out = reinterpret_cast<BCnt*>(0x10);
  EXPECT_EQ(ClipContoursByRegion(c, region, &in, &out), 10);
  SetContourHostHooks(nullptr);
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ContourLiveBlocks(), live);
  // The clip call must take back any progress level it pushed itself, stopped or not, and leave
  // the one pushed above for the pop below.
  EXPECT_EQ(ProgressTop(), 0);
  ProgressPop();
  FreeBCntList(&c);
  FreeBCntRegions(&region);
}

TEST_F(ClipTest, OutOfMemoryLeavesNothing) {
  BCntRegion* region = SquareRegion(0, 0, 10, 10);
  BCnt* c = MakeRect(5, 2, 15, 8);
  long live = ContourLiveBlocks();
  // Moves the point of failure one allocation further in each round, so each cleanup path gets its
  // turn. The first round that succeeds ends the loop.
  for (long n = 0; n < 40; ++n) {
    BCnt *in = nullptr, *out = nullptr;
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int r = ClipContoursByRegion(c, region, &in, &out);
    // Switched off before the checks, since these may allocate too.
    plat::fault::stop(plat::fault::Point::allocation);
    if (r != 0) {
      // An error return counts only if a fault was really injected; otherwise the clip failed for
      // some other reason.
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
    }
    if (r == 0) {
      FreeBCntList(&in);
      FreeBCntList(&out);
      break;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  FreeBCntList(&c);
  FreeBCntRegions(&region);
}

using DumpTest = EngineTest;

// Returns the dump of a list as bytes. The file position after writing gives the size, and the
// rewind is needed before the same stream can be read.
std::vector<unsigned char> Dump(const BCnt* list) {
  std::FILE* f = std::tmpfile();
  WriteContourList(f, list);
  std::vector<unsigned char> bytes(std::ftell(f));
  std::rewind(f);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  bytes.resize(got);
  std::fclose(f);
  return bytes;
}

// Feeds raw bytes to the reader through a temporary file and passes its return code on. Empty
// input skips the write, as data() may then be null, and leaves an empty file.
int Read(const std::vector<unsigned char>& bytes, BCnt** out) {
  std::FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  int r = ReadContourList(f, out);
  std::fclose(f);
  return r;
}

TEST_F(DumpTest, ReadsBackFieldForField) {
  BCnt* list = MakeContour(MakeChain(0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 0)}), 11);
  list->tag = 5;
  list->value1 = 1.25;
  list->value2 = -3.5;
  list->first->next->codeIn = 3;
  list->first->next->pointFlag = 1;
  list->first->next->param = 0.5;
  list->next = MakeRect(5, 5, 6, 7, false, 12);
  std::vector<unsigned char> bytes = Dump(list);
  // 104 bytes per contour and 136 per element: 208 + 1224 = 1432. The chain has its start point
  // plus three segments; the rectangle has five points even when open.
  EXPECT_EQ(bytes.size(), size_t(104 * 2 + 136 * (4 + 5)));
  BCnt* back = nullptr;
  ASSERT_EQ(Read(bytes, &back), 0);
  const BCnt* a = list;
  const BCnt* b = back;
  // Both lists are walked in step. Values are compared exactly, doubles included, because a binary
  // dump must not round. The null checks after each loop catch lists of different length.
  for (; a && b; a = a->next, b = b->next) {
    EXPECT_EQ(a->id, b->id);
    EXPECT_EQ(a->tag, b->tag);
    EXPECT_EQ(a->closed, b->closed);
    EXPECT_EQ(a->value1, b->value1);
    EXPECT_EQ(a->value2, b->value2);
    EXPECT_EQ(a->xmin, b->xmin);
    EXPECT_EQ(a->ymax, b->ymax);
    const BCntElement* e = a->first;
    const BCntElement* f = b->first;
    for (; e && f; e = e->next, f = f->next) {
      EXPECT_EQ(e->id, f->id);
      EXPECT_EQ(e->kind, f->kind);
      EXPECT_EQ(e->x, f->x);
      EXPECT_EQ(e->y, f->y);
      EXPECT_EQ(e->cx, f->cx);
      EXPECT_EQ(e->radius, f->radius);
      EXPECT_EQ(e->arcDir, f->arcDir);
      EXPECT_EQ(e->param, f->param);
      EXPECT_EQ(e->cumLength, f->cumLength);
      EXPECT_EQ(e->codeIn, f->codeIn);
      EXPECT_EQ(e->pointFlag, f->pointFlag);
    }
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(f, nullptr);
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  FreeBCntList(&back);
  ASSERT_EQ(Read({}, &back), 0);  // no data: an empty list
  EXPECT_EQ(back, nullptr);
  FreeBCntList(&list);
}

TEST_F(DumpTest, TruncatedOrCorruptDumpIsRefused) {
  BCnt* list = MakeRect(0, 0, 1, 1);
  list->next = MakeRect(3, 3, 4, 4);
  std::vector<unsigned char> bytes = Dump(list);
  long live = ContourLiveBlocks();
  // The cuts fall inside the contour header, right after it, inside the third element, right after
  // the first whole contour, and one byte before the end. The fourth is the subtle one: the 784
  // bytes form a complete contour, yet the reader must still notice that another should follow.
  for (size_t cut : {size_t(50), size_t(104), size_t(104 + 136 * 2 + 7), size_t(104 + 136 * 5),
                     bytes.size() - 1}) {
    std::vector<unsigned char> part(bytes.begin(), bytes.begin() + cut);
    BCnt* back = reinterpret_cast<BCnt*>(0x10);
    EXPECT_EQ(Read(part, &back), kContourDumpCorrupt) << cut;
    EXPECT_EQ(back, nullptr);
    // Contours and elements read before the cut must be freed again, not handed back as a partial
    // list.
    EXPECT_EQ(ContourLiveBlocks(), live) << cut;
  }
  std::vector<unsigned char> bad = bytes;
  bad[104 + 88] = 7;  // an arc mark of 7
  BCnt* back = nullptr;
  EXPECT_EQ(Read(bad, &back), kContourDumpCorrupt);
  EXPECT_EQ(back, nullptr);
  bad = bytes;
  // Offset 104 skips the contour header and 16 leads to x in the first element. Eight 0xff bytes
  // set all exponent bits and a nonzero fraction, which makes a NaN double.
  for (int i = 0; i < 8; ++i) bad[104 + 16 + i] = 0xff;  // x is NaN
  EXPECT_EQ(Read(bad, &back), kContourDumpCorrupt);
  FreeBCntList(&list);
}

}  // namespace

namespace {

TEST_F(ClipTest, PiecesAlongTheBoundaryCountAsInside) {
  BCntRegion* region = SquareRegion(0, 0, 10, 10);
  // Runs along the bottom edge, then leaves the region downwards.
  BCnt* c = MakeContour(MakePolyline({{2, 0}, {8, 0}, {8, -5}}));
  BCnt *in = nullptr, *out = nullptr;
  ASSERT_EQ(ClipContoursByRegion(c, region, &in, &out), 0);
  ASSERT_EQ(CountContours(in), 1);
  ASSERT_EQ(CountContours(out), 1);
  // The 6 units on the edge y = 0 go to the inside list, and the 5 units down from (8, 0) go
  // outside. The split falls at the vertex where the line leaves the boundary.
  EXPECT_NEAR(in->last->cumLength, 6, 1e-9);
  EXPECT_NEAR(out->last->cumLength, 5, 1e-9);
  FreeBCntList(&in);
  FreeBCntList(&out);
  FreeBCntList(&c);
  FreeBCntRegions(&region);
}

}  // namespace
