/*
 * Runs the binary toolpath writer and reader through their functions and checks return codes,
 * values and, in places, the exact bytes on disk. A test usually creates a file, writes records,
 * closes it, opens it again and reads the records back, singly or through a summary scan. These
 * functions take no handle: the open writer and reader are state shared by the whole process, so a
 * file has to be closed before the next step or test relies on it. A last test converts element
 * chains to linked contour elements and back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_files.h"
#include "lib2d/machining/binary_toolpath.h"

namespace zor2d {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::WriteAll;

// Expected bytes are built by shifting, so they are little-endian on any host. The cast to
// unsigned gives negative values defined bits: -5 becomes FB FF FF FF.
std::string Le32(int v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
  return s;
}

class BinaryToolpathTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so an open writer or reader does not leak into the next test.
  // The result is ignored because often nothing is open by then.
  void TearDown() override { CloseBinaryToolpath(); }
  std::string path() const { return dir_.file("path.tmp"); }
  // A failing ASSERT here leaves only this helper, not the calling test, which then carries on
  // without a file.
  void Create(int kind) { ASSERT_EQ(CreateBinaryToolpath(path().c_str(), kind, 0), kBinaryOk); }
  // Closing first ends the writer, so the reader sees the complete file.
  void Reopen() {
    ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
    ASSERT_EQ(OpenBinaryToolpath(path().c_str()), kBinaryOk);
  }
  ScratchDir dir_;
};

TEST_F(BinaryToolpathTest, NewFileHeaderIsByteExact) {
  ASSERT_EQ(CreateBinaryToolpath(path().c_str(), 17, 5), kBinaryOk);
  EXPECT_EQ(CreateBinaryToolpath(dir_.file("other").c_str(), 16, 0), kBinaryNoWriter);  // one writer at a time
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
  // The header is five 4-byte words and an 80-byte comment, 100 bytes in all. The fifth word is
  // the comment length, 0 here, and the unused comment bytes are blanks, not zeros.
  EXPECT_EQ(ReadAll(path()), Le32(1) + Le32(17) + Le32(5) + Le32(1) + Le32(0) + std::string(80, ' '));
  // The refused create must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("other")));

  ASSERT_EQ(OpenBinaryToolpath(path().c_str()), kBinaryOk);
  BinaryToolpathSummary sum;
  EXPECT_EQ(ReadBinaryToolpath(&sum), kBinaryOk);
  EXPECT_EQ(sum.kind, 17);
  EXPECT_EQ(sum.value, 5);
  EXPECT_EQ(sum.word3, 1);
  // A file with nothing after its header is valid: the scan succeeds and its counts and group
  // kinds stay at zero.
  EXPECT_EQ(sum.flag0_contours + sum.flag1_contours + sum.group2_kind + sum.group7_kind, 0);
  EXPECT_EQ(FindBinaryRecord(3, 4, 0, 1), kBinaryNotFound);
}

TEST_F(BinaryToolpathTest, CommentIsBoundedTo80Bytes) {
  Create(16);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
  std::string text(120, 'k');
  // Both the length of 100 and the 120 characters exceed the field. Text and stored length are cut
  // to 80, so the file stays at 100 bytes and records after the header would not be overrun.
  ASSERT_EQ(WriteBinaryToolpathHeader(path().c_str(), 100, text.c_str()), kBinaryOk);
  std::string bytes = ReadAll(path());
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(16, 4), Le32(80));
  EXPECT_EQ(bytes.substr(20), std::string(80, 'k'));

  ASSERT_EQ(WriteBinaryToolpathHeader(path().c_str(), 10, "0123456789abc"), kBinaryOk);
  bytes = ReadAll(path());
  // The length of 10 wins over the 13 characters, so "abc" is dropped. The other 70 bytes turn
  // blank, which also removes the k's of the earlier comment.
  EXPECT_EQ(bytes.substr(16), Le32(10) + "0123456789" + std::string(70, ' '));

  ASSERT_EQ(WriteBinaryToolpathHeader(path().c_str(), 79, "short"), kBinaryOk);  // text shorter than length
  ASSERT_EQ(OpenBinaryToolpath(path().c_str()), kBinaryOk);
  char buf[100];
  // Goes in as the size of buf and comes back as the stored comment length, here 100 in and 79
  // out.
  int length = 100;
  ASSERT_EQ(ReadBinaryComment(&length, buf), kBinaryOk);
  EXPECT_EQ(length, 79);
  // The whole buffer is blank-filled and has no terminating zero, hence the string built with an
  // explicit size: 5 characters and 95 blanks.
  EXPECT_EQ(std::string(buf, 100), "short" + std::string(95, ' '));
  EXPECT_EQ(WriteBinaryToolpathHeader(dir_.file("missing").c_str(), 5, "x"), kBinaryIoError);
}

TEST_F(BinaryToolpathTest, RewriteCommentWhileWriting) {
  // With no file open, the comment rewrite and the record write give different codes.
  EXPECT_EQ(RewriteBinaryComment(5, "hello"), kBinaryShortRead);
  EXPECT_EQ(WriteBinaryRecord34(1, 2), kBinaryNoWriter);
  Create(17);
  ASSERT_EQ(WriteBinaryRecord34(1, 2), kBinaryOk);
  // The comment lies in the header, before the record already written. The writer must return to
  // the end afterwards, or the next record would overwrite record 34.
  ASSERT_EQ(RewriteBinaryComment(5, "hello"), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord41(1.5, 2.5), kBinaryOk);  // continues at the end
  Reopen();
  int kind = 0, value = 0, w3 = 0, length = 8;
  char buf[8];
  ASSERT_EQ(ReadBinaryToolpathHead(&kind, &value, &w3, &length, buf), kBinaryOk);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::string(buf, 8), "hello   ");
  double a = 0, b = 0;
  // Record 34 stands first in the file and is never read here, so the read has to search past it.
  ASSERT_EQ(ReadBinaryRecord41(&a, &b), kBinaryOk);
  EXPECT_DOUBLE_EQ(b, 2.5);
  // A record starts with two words, its group and kind. Two ints make 8 + 8 = 16 bytes, two
  // doubles 8 + 16 = 24.
  EXPECT_EQ(ReadAll(path()).size(), 100u + 16u + 24u);
}

TEST_F(BinaryToolpathTest, LatheToolpathRoundTrip) {
  Create(kBinaryKindLatheRoughing);
  const double cutter[6] = {80, 5, 0.8, 12, 1.5, -2};
  ASSERT_EQ(WriteBinaryCutterRecord(7, 11, 3, 2, 4, cutter), kBinaryOk);
  const double rough[5] = {1, 2, 3, 4, 5};
  const int words[4] = {9, 8, 7, 6};
  ASSERT_EQ(WriteBinaryRecord31(rough, words), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord41(0.25, 0.5), kBinaryOk);
  // The last element is an arc from (10, 0) to (20, 0) with centre (15, 0) and radius 5.
  PathElementChain part = {{0, 0, 0, 0, 0}, {1, 0, 0, 10, 0}, {2, -1, 0, 20, 0, 15, 0, 5}};
  PathElementChain stock = {{0, 0, 0, -1, -1}, {1, 0, 0, 21, -1}};
  PathElementChain moves = {{0, 0, -1, 0, 0}, {1, 0, 900, 3, 4}};
  ASSERT_EQ(WriteBinaryContourRecord(4, 0, 5, part), kBinaryOk);
  ASSERT_EQ(WriteBinaryContourRecord(6, 1, 7, stock), kBinaryOk);
  // A contour without elements is still a record, which is why the scan counts two flag-0
  // contours.
  ASSERT_EQ(WriteBinaryContourRecord(0, 0, 0, {}), kBinaryOk);
  ASSERT_EQ(WriteBinaryElementChain(1, moves), kBinaryOk);
  Reopen();

  BinaryToolpathSummary sum;
  ASSERT_EQ(ReadBinaryToolpath(&sum), kBinaryOk);
  EXPECT_EQ(sum.kind, 17);
  EXPECT_EQ(sum.group2_kind, 3);
  EXPECT_EQ(sum.group3_kind, 1);
  EXPECT_EQ(sum.group4_kind, 1);
  EXPECT_EQ(sum.flag0_contours, 2);
  EXPECT_EQ(sum.flag1_contours, 1);
  EXPECT_EQ(sum.group7_kind, 1);

  int a, w0, b, w2, c;
  double r[6];
  ASSERT_EQ(ReadBinaryCutterRecord(&a, &w0, &b, &w2, &c, r), kBinaryOk);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(w0, 11);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(w2, 2);
  EXPECT_EQ(c, 4);
  EXPECT_DOUBLE_EQ(r[5], -2);
  double rr[5];
  int ww[4];
  ASSERT_EQ(ReadBinaryRecord31(rr, ww), kBinaryOk);
  EXPECT_EQ(ww[3], 6);
  EXPECT_DOUBLE_EQ(rr[4], 5);

  int x1, x2;
  PathElementChain got;
  // The index counts only contours with the given flag: this one is second in the file but first
  // with flag 1. It is read before the contour that precedes it, so reads need not follow file
  // order.
  ASSERT_EQ(ReadBinaryContourRecord(1, 1, &x1, &x2, &got), kBinaryOk);  // the flag-1 contour
  EXPECT_EQ(got, stock);
  EXPECT_EQ(x1, 6);
  EXPECT_EQ(x2, 7);
  ASSERT_EQ(ReadBinaryContourRecord(1, 0, &x1, &x2, &got), kBinaryOk);
  EXPECT_EQ(got, part);
  ASSERT_EQ(ReadBinaryContourRecord(2, 0, &x1, &x2, &got), kBinaryOk);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(ReadBinaryContourRecord(3, 0, &x1, &x2, &got), kBinaryNotFound);
  ASSERT_EQ(ReadBinaryContourHead(1, 1, &x1, &x2), kBinaryOk);
  EXPECT_EQ(x1, 6);
  ASSERT_EQ(ReadBinaryElementChain(1, &got), kBinaryOk);
  EXPECT_EQ(got, moves);
}

TEST_F(BinaryToolpathTest, RecordsRefusedByFileKind) {
  Create(1);
  const double six[6] = {};
  EXPECT_EQ(WriteBinaryCutterRecord(0, 0, 0, 0, 0, six), kBinaryRefused);
  EXPECT_EQ(WriteBinaryRecord28(1), kBinaryRefused);
  const double three[3] = {};
  EXPECT_EQ(WriteBinaryRecord42(three), kBinaryRefused);  // kind 1 takes (4, 1)
  EXPECT_EQ(WriteBinaryRecord41(1, 2), kBinaryOk);
  EXPECT_EQ(WriteBinaryContourRecord(0, 0, 0, {}), kBinaryOk);
  EXPECT_EQ(WriteBinaryElementChain(1, {}), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
  // An empty contour takes six words, 24 bytes, and an empty chain three, 12 bytes. A refused
  // record may not leave even its group and kind, or later reads would lose their place.
  EXPECT_EQ(ReadAll(path()).size(), 100u + 24u + 24u + 12u);  // nothing of the refused records

  Create(301);
  EXPECT_EQ(WriteBinaryRecord42(three), kBinaryRefused);
  const double five[5] = {};
  EXPECT_EQ(WriteBinaryRecord27(1, 2, five), kBinaryOk);
}

TEST_F(BinaryToolpathTest, KindTwentyOneRecordsScan) {
  Create(21);
  const double five[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(WriteBinaryRecord27(2, 7, five), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord32(3, 2, 1), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord33(9.5, 1, 2, 3), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord28(4.25), kBinaryOk);
  Reopen();
  BinaryToolpathSummary sum;
  ASSERT_EQ(ReadBinaryToolpath(&sum), kBinaryOk);
  // Records 28 and 33 come later in the file, yet the summary keeps 7 and 2.
  EXPECT_EQ(sum.group2_kind, 7);
  EXPECT_EQ(sum.group3_kind, 2);
  int a, b, c;
  ASSERT_EQ(ReadBinaryRecord32(&a, &b, &c), kBinaryOk);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(c, 1);
  double r = 0, rs[5];
  ASSERT_EQ(ReadBinaryRecord33(&r, &a, &b, &c), kBinaryOk);
  EXPECT_DOUBLE_EQ(r, 9.5);
  // Record 27 is the first in the file but is read after 32 and 33.
  ASSERT_EQ(ReadBinaryRecord27(&a, &b, rs), kBinaryOk);
  EXPECT_EQ(b, 7);
  EXPECT_DOUBLE_EQ(rs[4], 5);
  ASSERT_EQ(ReadBinaryRecord28(&r), kBinaryOk);
  EXPECT_DOUBLE_EQ(r, 4.25);
}

TEST_F(BinaryToolpathTest, CorruptFilesReportErrors) {
  const std::string header = Le32(1) + Le32(17) + Le32(0) + Le32(1) + Le32(0) + std::string(80, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    int scan;
  };
  // Each case gives the code expected from the scan. An unknown kind in a known group is reported
  // as group * 100 + kind, so group 3 with kind 9 gives 309, while a group outside the format
  // gives kBinaryForeignRecord.
  const Case cases[] = {
      {"short header", header.substr(0, 60), kBinaryShortRead},
      {"text toolpath", "C" + std::string(39, ' ') + "\r\n" + std::string(80, '1'), kBinaryShortRead},
      {"foreign group", header + Le32(9) + Le32(1), kBinaryForeignRecord},
      {"group five", header + Le32(5) + Le32(2), 502},
      {"unknown kind", header + Le32(3) + Le32(9), 309},
      {"chain kind", header + Le32(7) + Le32(2) + Le32(0), 702},
      {"partial head", header + Le32(3), kBinaryShortRead},
      {"cut record", header + Le32(3) + Le32(4) + Le32(1), kBinaryShortRead},
      {"huge count", header + Le32(7) + Le32(1) + Le32(0x7fffffff), kBinaryShortRead},
      {"negative count", header + Le32(6) + Le32(1) + Le32(0) + Le32(0) + Le32(0) + Le32(-5), kBinaryShortRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(path(), c.bytes);
    // Opening succeeds even for the 60-byte file, as damage shows only on reading. It also
    // replaces the reader left open by the previous case.
    ASSERT_EQ(OpenBinaryToolpath(path().c_str()), kBinaryOk);
    BinaryToolpathSummary sum;
    EXPECT_EQ(ReadBinaryToolpath(&sum), c.scan);
    PathElementChain chain;
    EXPECT_NE(ReadBinaryElementChain(1, &chain), kBinaryOk);
    EXPECT_TRUE(chain.empty());
  }
  // The count promises three elements but the data holds two.
  WriteAll(path(), header + Le32(7) + Le32(1) + Le32(3) + std::string(2 * kBinaryElementSize, '\0'));
  ASSERT_EQ(OpenBinaryToolpath(path().c_str()), kBinaryOk);
  PathElementChain chain;
  EXPECT_EQ(ReadBinaryElementChain(1, &chain), kBinaryShortRead);  // never half-built
  EXPECT_TRUE(chain.empty());
  CloseBinaryReader();
  EXPECT_EQ(FindBinaryRecord(7, 1, 0, 1), kBinaryShortRead);  // no reader
  EXPECT_EQ(OpenBinaryToolpath(dir_.file("missing").c_str()), kBinaryIoError);
}

TEST_F(BinaryToolpathTest, WriteFailureIsReportedOnClose) {
  // On Linux this device opens normally and fails every flushed write as if the disk were full.
  ASSERT_EQ(CreateBinaryToolpath("/dev/full", 16, 0), kBinaryOk);
  PathElementChain big(1000);
  int r = kBinaryOk;
  // Output is buffered, so the first writes may succeed. Ten chains of 1000 elements are enough to
  // force a flush and bring out the error.
  for (int i = 0; i < 10 && r == kBinaryOk; ++i) r = WriteBinaryElementChain(1, big);
  EXPECT_EQ(r, kBinaryIoError);
  EXPECT_EQ(CloseBinaryToolpath(), kBinaryIoError);
  ASSERT_EQ(CreateBinaryToolpath("/dev/full", 16, 0), kBinaryOk);  // failure only visible at close
  EXPECT_EQ(CloseBinaryToolpath(), kBinaryIoError);
}

}  // namespace
}  // namespace zor2d

#include "contour/records.h"

namespace zor2d {
namespace {

TEST(PathElementBridge, ContourEngineChainsRoundTrip) {
  PathElementChain chain = {{0, 0, 5, 1, 2}, {2, -1, 6, 3, 4, 2, 3, 1.5}};
  BCntElement* first = nullptr;
  ASSERT_EQ(PathChainToBCnt(chain, &first), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->prev, first);
  EXPECT_EQ(first->next->arcDir, -1);
  // The path element has no z, so the conversion sets it to zero.
  EXPECT_EQ(first->next->z, 0.0);
  EXPECT_EQ(PathChainFromBCnt(first), chain);
  FreeBCntElements(&first);
  EXPECT_EQ(first, nullptr);
  // An empty chain is a success with a null head, not an error.
  ASSERT_EQ(PathChainToBCnt({}, &first), 0);
  EXPECT_EQ(first, nullptr);
}

}  // namespace
}  // namespace zor2d
