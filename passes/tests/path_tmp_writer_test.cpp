// The "path.tmp" writer: exact lines for link moves, level passes, arcs and
// cycle records, and the checked replace of the file.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "platform/fault_injection.h"
#include "path_test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kComment = "C" + std::string(38, ' ');

std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

std::string Pt(double x, double y, double z, int k) {
  char b[80];
  std::snprintf(b, sizeof b, "%15.7e %15.7e %15.7e %3d", x, y, z, k);
  return b;
}

class PathWriterTest : public PathTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_pathtmp_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    PathTest::SetUp();
  }
  void TearDown() override {
    PathTest::TearDown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::vector<std::string> Write2D() {
    EXPECT_EQ(WritePathTempFile(path_, 0, 0, 0, 0, 0, 0, 0), 0);
    return ReadLines("path.tmp");
  }
  fs::path dir_, old_;
};

TEST_F(PathWriterTest, OneRapidMove) {
  PathAddM1(1, 2);
  std::vector<std::string> want{kComment, Pt(0, 0, 0, 0), "    0",
                                "  1.0000000e+00   2.0000000e+00   5.0000000e+02   2"};
  EXPECT_EQ(Write2D(), want);
  EXPECT_FALSE(fs::exists("path.tmp~"));
}

TEST_F(PathWriterTest, LinksRiseTraverseAndDescend) {
  PathAddXY(0, 0, 1);
  PathAddM1(10, 0);  // not the first element: written as -3
  PathAddXY(10, 5, 1);
  PathAddM4(20, 5);  // with the extra point at height 0
  PathAddXY(30, 5, 1);
  std::vector<std::string> want{kComment,          Pt(0, 0, 0, 0),
                                "    0",           Pt(0, 0, 0, 1),
                                "    0",           Pt(0, 0, 1000, 2),
                                "    0",           Pt(10, 0, 1000, 2),
                                "    0",           Pt(10, 0, 500, 2),
                                "    0",           Pt(10, 5, 0, 1),
                                "    0",           Pt(10, 5, 1000, 2),
                                "    0",           Pt(20, 5, 1000, 2),
                                "    0",           Pt(20, 5, 500, 2),
                                "    0",           Pt(20, 5, 0, 1),
                                "    0",           Pt(30, 5, 0, 1)};
  EXPECT_EQ(Write2D(), want);
}

// A toolpath ends with its last cut: links and plunges after it, which
// would send the tool down where nothing is left to cut, are not written;
// a path of a start and a plunge alone (a hole) is kept whole.
TEST_F(PathWriterTest, MovesAfterTheLastCutAreNotWritten) {
  PathAddM1(0, 0);
  PathAddM2();
  PathAddXY(10, 0, 1);
  PathAddM4(20, 5);
  PathAddM3(30, 5);
  PathAddM2();
  std::vector<std::string> want{kComment, Pt(0, 0, 0, 0), "    0", Pt(0, 0, 500, 2), "    0", Pt(0, 0, 0, 0),
                                "    0",   Pt(10, 0, 0, 1)};
  EXPECT_EQ(Write2D(), want);

  PathPointsFree(&path_);
  ASSERT_EQ(PathPointsBegin(&path_), 0);
  PathAddM1(7, 8);
  PathAddM2();
  std::vector<std::string> hole{kComment, Pt(0, 0, 0, 0), "    0", Pt(7, 8, 500, 2), "    0", Pt(7, 8, 0, 0)};
  EXPECT_EQ(Write2D(), hole);
}

TEST_F(PathWriterTest, ThreeDimensionalLevelsArcsAndCycles) {
  PathAddM10(0, 0, 5);
  PathAddM10(1, 0, 5);
  PathAddM10(1, 1, 5);
  PathAddXYZ(2, 1, 5, 4);
  PathAddArc(2, 0, 1, 5, 1);
  PathAddXYZ(3, 0, 5, 4);  // the point after an arc record is written with k = 0
  PathAdd700(3, 0, 1);
  PathAddMarker(707);
  EXPECT_EQ(WritePathTempFile(path_, 50, 1, 2, 3, 9, 0, 0), 0);
  char start[200];
  std::snprintf(start, sizeof start, "%15.7e %15.7e %15.7e %3d %15.7e", 1.0, 2.0, 3.0, 9, 50.0);
  std::vector<std::string> want{kComment,         start,
                                "    0",          Pt(0, 0, 5, 0),
                                "    0",          Pt(1, 0, 5, 0),
                                "    0",          Pt(1, 1, 5, 0),
                                "    0",          Pt(1, 1, 5, 4),
                                "    0",          Pt(2, 1, 5, 4),
                                "1020",           "1020 " + std::string([] {
                                  char b[80];
                                  std::snprintf(b, sizeof b, "%15.7e %15.7e %15.7e %3d", 1.0, 2.0,
                                                0.0, 1);
                                  return std::string(b);
                                }()),
                                "    0",          Pt(3, 0, 5, 0),
                                "700",            "    0",
                                Pt(3, 0, 0, 1),   "707"};
  EXPECT_EQ(ReadLines("path.tmp"), want);
  // With a sixth value the start line has seven values and a trailing blank.
  EXPECT_EQ(WritePathTempFile(path_, 50, 1, 2, 3, 9, 1, 2), 0);
  std::snprintf(start, sizeof start, "%15.7e %15.7e %15.7e %3d %15.7e %15.7e %15.7e ", 1.0, 2.0,
                3.0, 9, 50.0, 1.0, 2.0);
  EXPECT_EQ(ReadLines("path.tmp")[1], start);
}

// Once a level pass has been written, a cycle on the latest level mark is
// written as its cycle line alone.
TEST_F(PathWriterTest, CycleOnTheLevelMarkLosesItsPoint) {
  PathAddM5(1, 1);
  PathAddXY(2, 2, 1);
  PathAddM5(4, 4);
  PathAdd700(4, 4, 1);
  std::vector<std::string> got = Write2D();
  std::vector<std::string> want{kComment, Pt(0, 0, 0, 0), "    0", Pt(1, 1, 0, 0),
                                "    0",  Pt(1, 1, 0, 1), "    0", Pt(2, 2, 0, 1),
                                "    0",  Pt(4, 4, 0, 0), "    0", Pt(4, 4, 0, 1),
                                "700"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(path_->last->kind, kPathNoPointKind);
}

TEST_F(PathWriterTest, LevelPassWithAnArcWritesItsMidpoint) {
  PathAddXY(0, 0, 1);
  PathAddM5(1, 0);
  BCntElement arc = ArcElement(0, 1, 0, 0, 1);
  PathAddElementM5(&arc);
  PathAddXY(0, 2, 1);
  std::vector<std::string> got = Write2D();
  const double h = std::sqrt(0.5);
  std::vector<std::string> want{kComment, Pt(0, 0, 0, 0), "    0", Pt(0, 0, 0, 1),
                                "    0",  Pt(1, 0, 0, 0), "   -1", Pt(h, h, 0, 0),
                                "    0",  Pt(0, 1, 0, 0), "    0", Pt(0, 1, 0, 1),
                                "    0",  Pt(0, 2, 0, 1)};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// The last level pass of a path is written too.
TEST_F(PathWriterTest, LevelMarksAtTheEndAreWritten) {
  PathAddXY(0, 0, 1);
  PathAddM10(1, 0, 5);
  PathAddM10(2, 0, 5);
  EXPECT_EQ(WritePathTempFile(path_, 50, 0, 0, 0, 0, 0, 0), 0);
  std::vector<std::string> got = ReadLines("path.tmp");
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[5], Pt(1, 0, 5, 0));
  EXPECT_EQ(got[7], Pt(2, 0, 5, 0));
  EXPECT_EQ(got[9], Pt(2, 0, 5, 4));
}

TEST_F(PathWriterTest, FailuresAreReportedAndKeepTheEarlierFile) {
  EXPECT_EQ(WritePathTempFile(nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_FALSE(fs::exists("path.tmp"));
  PathAddM1(1, 2);
  PathAddXY(3, 4, 1);
  std::vector<std::string> before = Write2D();
  // A write that fails part-way: 5, and the earlier file stays whole.
  for (long n : {0L, 1L, 3L, 5L}) {
    {
      plat::fault::Injection fault(plat::fault::Point::file_write, n, plat::fault::Repeat::always);
      EXPECT_EQ(WritePathTempFile(path_, 0, 9, 9, 9, 0, 0, 0), kPathWriteFailed) << n;
      EXPECT_GE(fault.injected(), 1) << n;
    }
    EXPECT_EQ(ReadLines("path.tmp"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary is left";
  }
  // A file that cannot be created.
  EXPECT_EQ(WritePathFile((dir_ / "missing" / "path.tmp").c_str(), path_, 0, 0, 0, 0, 0, 0, 0),
            kPathWriteFailed);
}

}  // namespace
