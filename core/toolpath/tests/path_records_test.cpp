/*
 * Checks how the text records of a toolpath file are read and written, from the tool header to
 * points, frames and arcs. A test puts literal text in a temporary file, reads it record by record
 * and compares return codes and values, or lets the writers or WritePathPoints fill a file and
 * compares its whole text. Two things outlast a single call: the current frame, which moves points
 * read after it, and the registered height function. The fixture sets both up before each test and
 * clears them afterwards, so the tests don't depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "shell/command_handlers.h"
#include "toolpath/path_records.h"
#include "toolpath_fixture.h"

namespace zor::toolpath::test {
namespace {

// The rewind lets the caller read from the first byte. The text ends at its first zero byte,
// because fputs takes a C string. The caller closes the file, which also deletes it.
std::FILE* text_file(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string out;
  // An int keeps EOF distinct from a byte of value 255.
  int c;
  while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
  return out;
}

// The four heights differ, so a result shows which of them was used.
int fake_heights(double* h1, double* h2, double* h3, double* h4) {
  *h1 = 50.0, *h2 = 40.0, *h3 = 30.0, *h4 = 20.0;
  return 1;
}

class PathRecords : public ToolpathFolder {
 protected:
  void SetUp() override {
    ToolpathFolder::SetUp();
    // The cast drops the signature, so the compiler can't notice if fake_heights stops matching
    // what the callers expect.
    ZorRegisterEntry("Get_heights", reinterpret_cast<void*>(&fake_heights));
    ResetPathFrame();
  }
  void TearDown() override {
    ZorRegisterEntry("Get_heights", nullptr);
    EndPathFrame();
    ToolpathFolder::TearDown();
  }
};

TEST_F(PathRecords, FourValueHeaderTakesTheTechnologyHeightForRapidPoints) {
  // The header has no fifth value, so h comes from the registered function as 50. flat is D - 2 *
  // R = 10 - 4 = 6.
  std::FILE* f = text_file("Ccomment\n10 2 30 1\n0\n1 2 3 2\n0\n4 5 6 1\n");
  double D, R, L, h, taper, flat;
  int code;
  EXPECT_EQ(ReadPathHeader7(f, &D, &R, &L, &code, &h, &taper, &flat), 1);
  EXPECT_EQ(h, 50.0);
  EXPECT_EQ(taper, 0.0);
  EXPECT_EQ(flat, 6.0);
  EXPECT_EQ(code, 1);
  int feed;
  double p[3], a[3];
  EXPECT_EQ(ReadPathPoint(f, &feed, p, a), 0);
  EXPECT_EQ(p[2], 50.0);  // feed code 2 takes h1
  EXPECT_EQ(ReadPathPoint(f, &feed, p, a), 0);
  EXPECT_EQ(p[2], 6.0);
  EXPECT_EQ(ReadPathPoint(f, &feed, p, a), kRecordEnd);
  std::fclose(f);
}

TEST_F(PathRecords, HeaderFormsAndResults) {
  struct Case {
    const char* text;
    int result7;
    // With a taper of 45, flat is D - 2 * ((L - R) * tan + R / cos), here about 10 - 2 * 30.83 =
    // -51.66. A seventh value in the header replaces this result, as 7.5 does.
    double taper, flat;
    // Differs from result7 only in the last case: a nan as the sixth value stops ReadPathHeader7,
    // while ReadPathHeader still accepts the five values before it.
    int result5;
  } cases[] = {
      {"C\n10 2 30 1 99\n", 3, 0.0, 10.0 - 2.0 * 2.0, 3},
      {"C\n10 2 30 1 99 45\n", 3, 45.0, 10.0 - 2.0 * (28.0 * 1.0 + 2.0 / std::cos(M_PI / 4)), 3},
      {"C\n10 2 30 1 99 45 7.5\n", 3, 45.0, 7.5, 3},
      {"10 2\n", 2, 0.0, 0.0, 2},
      {"C\n", kRecordEnd, 0.0, 0.0, kRecordEnd},
      // a tool value that is not a finite number is refused
      {"C\nnan 2 30 1 99\n", kRecordEnd, 0.0, 0.0, kRecordEnd},
      {"C\n10 inf 30 1\n", kRecordEnd, 0.0, 0.0, kRecordEnd},
      {"C\n10 2 30 1 -inf\n", kRecordEnd, 0.0, 0.0, kRecordEnd},
      {"C\n10 2 30 1 99 nan\n", kRecordEnd, 0.0, 0.0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::FILE* f = text_file(c.text);
    double D = 0, R = 0, L = 0, h = 0, taper = 0, flat = 0;
    int code = 0;
    int r = ReadPathHeader7(f, &D, &R, &L, &code, &h, &taper, &flat);
    EXPECT_EQ(r, c.result7);
    if (r == 3) {
      EXPECT_EQ(h, 99.0);
      EXPECT_EQ(taper, c.taper);
      EXPECT_NEAR(flat, c.flat, 1e-12);
    }
    std::rewind(f);
    EXPECT_EQ(ReadPathHeader(f, &D, &R, &L, &code, &h), c.result5);
    std::fclose(f);
  }
}

TEST_F(PathRecords, FrameRecordsMoveFramePointsButNotAxisPoints) {
  // The two axis vectors have lengths 2 and 3, yet the point (1, 2, 3) becomes (11, 22, 33). Only
  // the origin shifts it; if the lengths counted, x would be 13 and z 36.
  std::FILE* f = text_file(
      "1000\n0 10 20 30\n1001\n0 0 0 2\n1002\n0 3 0 0\n0\n1 2 3 5\n1\n1 2 3 4\n0.6 0 0.8\n5\n0\n7 7 7 4\n");
  int feed, t;
  double p[3], a[3];
  for (int expected : {1000, 1001, 1002}) EXPECT_EQ(ReadPathPoint(f, &feed, p, a), expected);
  EXPECT_EQ(ReadPathPoint(f, &feed, p, a), 0);
  EXPECT_DOUBLE_EQ(p[0], 11.0);
  EXPECT_DOUBLE_EQ(p[1], 22.0);
  EXPECT_DOUBLE_EQ(p[2], 33.0);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(a[2], 1.0);
  EXPECT_EQ(feed, 5);
  t = ReadPathPoint(f, &feed, p, a);
  // A point of type 1 brings its own axis on a third line and stays at its file coordinates,
  // although the frame is still set.
  EXPECT_EQ(t, 1);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[2], 3.0);
  EXPECT_EQ(a[0], 0.6);
  EXPECT_EQ(a[2], 0.8);
  // Code 5 ends the reading like the end of the file.
  EXPECT_EQ(ReadPathPoint(f, &feed, p, a), kRecordEnd);
  std::fclose(f);
}

TEST_F(PathRecords, ArcAndHeaderRecordsAndMissingDataLines) {
  std::FILE* f = text_file("1020\n1020 5 1 2 4\n1003\n1003  1 2 3 4\n700\n0\n");
  int feed;
  double x, y, z, i, j, k;
  EXPECT_EQ(ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k), kRecordArc);
  // The arc's data line holds the code, then z, x, y and the feed. One call takes both of its
  // lines, unlike 1003 below, which comes back once for each line.
  EXPECT_EQ(z, 5.0);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 2.0);
  EXPECT_EQ(feed, 4);
  EXPECT_EQ(ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k), 1003);
  EXPECT_EQ(ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k), 1003);  // its data line repeats the code
  EXPECT_EQ(ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k), 700);
  EXPECT_EQ(ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k), kRecordEnd);  // point without data line
  std::fclose(f);
}

TEST_F(PathRecords, WritersPrintTheRecordForms) {
  std::FILE* f = std::tmpfile();
  WritePathHeader5(f, 10, 2, 30, 1, 100);
  WritePathHeader4(f, 10, 2, 30, 1);
  WritePathHeader7(f, 10, 0, 30, 1, 100, 0);
  // No flat value is passed: the writer appends it as 10 - 2 * 0 = 10.
  WritePathRecord(f, 700, 1, 2, 3, 4, 0, 0, 1);
  WritePathRecord(f, 0, 1.5, 2, 3, 4, 0, 0, 1);
  WritePathRecord(f, 1, 1, 2, 3, 5, 0, 0.6, 0.8);
  const std::string empty = "C" + std::string(39, ' ') + "\n";
  EXPECT_EQ(contents(f), empty + "10 2 30 1 100\n" + empty + "10 2 30 1\n" + empty + "10 0 30 1 100 0 10\n" +
                             "700\n0\n1.5 2 3 4\n1\n1 2 3 5\n0 0.6 0.8\n");
  std::fclose(f);
}

TEST_F(PathRecords, CopyAddsApproachAndRetractAndKeepsHeaderRecords) {
  // The copy leaves out the header, the records before the first kept point and the point with
  // feed code 6. The first kept point appears twice, at height 50 with code 6 and then at its own
  // height with feed 0. The last point is repeated at height 50 with its axis.
  std::FILE* in = text_file(
      "C\n10 2 30 1 99\n1003\n1003  1 2 3 4\n1004\n1004  cutter\n0\n9 9 9 6\n0\n1 2 3 5\n700\n"
      "1020\n1020 5 1 2 4\n1\n4 5 6 4\n0 0 1\n");
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(WritePathPoints(out, in, 50), 1);
  EXPECT_EQ(contents(out),
            "0\n1 2 50 6\n0\n1 2 3 0\n700\n1020\n1020 5 1 2 4\n1\n4 5 6 4\n0 0 1\n1\n4 5 50 6\n0 0 1\n");
  std::fclose(in);
  std::fclose(out);
}

TEST_F(PathRecords, CopyAfterAFrameWritesMovedPointsAndAMarkerEndsWithItsCode) {
  // The frame shifts the approach in x and y, but its height stays 50, not 80. The 1000 record
  // itself isn't written, since a reader of the copy would move the points a second time.
  std::FILE* in = text_file("C\n10 2 30 1 99\n1000\n0 10 20 30\n0\n1 2 3 5\n1003\n1003  1 2 3 4\n800\n");
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(WritePathPoints(out, in, 50), 1);
  EXPECT_EQ(contents(out), "0\n11 22 50 6\n0\n11 22 33 0\n1003\n1003  1 2 3 4\n800\n800\n");
  std::fclose(in);
  std::fclose(out);
}

TEST_F(PathRecords, CopyWriteFailureGivesZeroAndError801) {
  std::string body = "C\n10 2 30 1 99\n0\n1 2 3 5\n";
  // About 50,000 bytes of points overflow the usual stdio buffer, so the full device refuses data
  // while the copy is still running, not just at fclose.
  for (int n = 0; n < 5000; ++n) body += "0\n1 2 3 5\n";
  std::FILE* in2 = text_file(body);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(WritePathPoints(full, in2, 50), 0);
  EXPECT_EQ(error_numbers(), std::vector<int>{801});
  std::fclose(full);
  std::fclose(in2);
}

// Records found damaged by the fuzz target: a NaN or infinite coordinate
// ends the reading as a missing data line does, so that nothing draws or
// copies it; a code line that begins with a zero byte reads as an empty
// line, the code 0.
TEST_F(PathRecords, FuzzFindingsAreReadAsDamagedOrEmpty) {
  const struct {
    const char* what;
    std::string text;
    int type;
  } cases[] = {
      {"a NaN coordinate", "0\n1 nan 3 5\n", kRecordEnd},
      {"an infinite coordinate of a point with an axis", "1\n1 2 -inf 5\n0 0 1\n", kRecordEnd},
      {"an infinite tool axis", "1\n1 2 3 5\n0 inf 1\n", kRecordEnd},
      {"a NaN frame origin", "1000\n0 nan 0 0\n", kRecordEnd},
      {"a NaN frame axis", "1001\n0 0 0 nan\n", kRecordEnd},
      {"an infinite arc point", "1020\n1020 5 inf 2 4\n", kRecordEnd},
      {"a record whose code line begins with a zero byte", std::string("\0 5\n1 2 3 5\n", 12), 0},
  };
  for (const auto& c : cases) {
    std::FILE* f = std::tmpfile();
    // Written by length, since text_file would stop at the zero byte in the last case.
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::rewind(f);
    int feed = 0;
    double p[3], a[3];
    EXPECT_EQ(ReadPathPoint(f, &feed, p, a), c.type) << c.what;
    std::fclose(f);
    // The frame cases could otherwise leave state behind for the cases after them.
    ResetPathFrame();
  }
}

}  // namespace
}  // namespace zor::toolpath::test
