// A zigzag pocket written as "path.tmp" by pass module A reads back
// through the core's toolpath reader: the header, then every move, the
// cutting moves inside the pocket and clear of the island.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "contour/engine.h"
#include "passes/pass_module_a.h"
#include "passes/passes.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "test_util.h"
#include "toolpath/path_records.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ZigzagPathFile : public EngineTest {};

TEST_F(ZigzagPathFile, RectangleWithARoundIslandReadsBack) {
  namespace fs = std::filesystem;
  const double R = 3, icx = 50, icy = 25, ir = 8;
  ResetPassModules();
  SetEngineTolerances(1e-6, 1e-5);
  SetPathPointFilter(0, 0.0);
  BCnt* limit = MakeRect(0, 0, 100, 50, true);
  limit->next = MakeCircle(icx, icy, ir, -1);
  BCnt* source = nullptr;
  BCnt* pocket = nullptr;
  // The offset works on a copy because the original contours are still needed as the limit of
  // every pass run below.
  ASSERT_EQ(CloneBCntList(limit, &source), 0);
  ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 0, R, R, kPi - 0.001, 0.0, &source, &pocket), 0);
  FreeBCntList(&source);
  for (int flags : {16, 0}) {
    SCOPED_TRACE(flags);
    PassModuleAInit(static_cast<unsigned char>(flags), 2, 1, 2 * R, 0, 4 * R, 0, 30.0, 0, 0, 0,
                    0, 4.0, 0.0, 2 * R);
    BCnt* path = nullptr;
    ASSERT_EQ(PassModuleARun(limit, pocket, nullptr, &path), kPassADone);
    int pathPoints = 0;
    // Counted now because the path is freed before the file is read back.
    for (const BCntElement* e = path->first; e; e = e->next) ++pathPoints;

    const fs::path dir = fs::temp_directory_path() / ("zor_zigzag_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    // The path file has a fixed name without a folder, so the test works inside a folder of its
    // own and returns to the old one before removing it.
    fs::current_path(dir);
    EXPECT_EQ(WritePathTempFile(path, 0, 0, 0, 0, 0, 0, 0), 0);
    PathPointsFree(&path);

    std::FILE* f = std::fopen(kPathTempFileName, "r");
    ASSERT_NE(f, nullptr);
    double D, Rr, L, h;
    int code;
    // The header has to be read first, as the records are read on from where it ends.
    EXPECT_NE(ReadPathHeader(f, &D, &Rr, &L, &code, &h), kRecordEnd);
    int records = 0, cutting = 0;
    for (;;) {
      int feed;
      double x, y, z, i, j, k;
      const int type = ReadPathRecord(f, &feed, &x, &y, &z, &i, &j, &k);
      if (type == kRecordEnd) break;
      ++records;
      // Only straight records with feed code 1 at z 0 are checked for clearance; other moves are
      // just counted, since travel at another height may cross the island.
      if (type == 0 && feed == 1 && z == 0) {
        ++cutting;
        // The tool centre must stay a cutter radius away from the material: at least 8 + 3 = 11
        // from the island's centre and 3 from each wall, so x runs from 3 to 97 and y from 3 to
        // 47, less 0.001 for rounding.
        EXPECT_GE(std::hypot(x - icx, y - icy), ir + R - 1e-3) << x << " " << y;
        EXPECT_GE(std::fmin(std::fmin(x, 100 - x), std::fmin(y, 50 - y)), R - 1e-3)
            << x << " " << y;
      }
    }
    std::fclose(f);
    fs::current_path(old);
    fs::remove_all(dir);
    EXPECT_GE(records, pathPoints);
    // Without enough cutting moves the clearance checks in the loop could pass by never running.
    EXPECT_GT(cutting, 40);
  }
  FreeBCntList(&pocket);
  FreeBCntList(&limit);
}

}  // namespace
