/*
 * Checks that the stock block record and stock box keep their values when they are set, written as
 * text lines, read back, and saved and loaded with a whole model. Both are process-wide state
 * reached through get and set functions, so each test resets them at its start and end. A reset
 * also stands between writing and reading, so that the values compared can only come from the
 * file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/model_file.h"
#include "toolpath/stock_block.h"

namespace {

TEST(StockBlockRecord, InitialValuesAllowanceAndModelFileLines) {
  ResetStockBlock();
  StockBlock b;
  GetStockBlock(&b);
  EXPECT_EQ(b.step, 1.0);
  EXPECT_EQ(b.hatch_angle, 90.0);
  EXPECT_EQ(b.hatch_type, 1);
  EXPECT_EQ(b.polygon_accuracy, 1.0);
  StockBox box;
  GetStoredStockBox(&box);
  EXPECT_EQ(box.auto_size, 1);

  b.allowance = 0.3;
  b.link_type = 2;
  SetStockBlock(b);
  EXPECT_EQ(GetCurrentAllowance(), 0.3);
  box = StockBox{{-1, -2, -3}, {4, 5, 6}, 0};
  SetStoredStockBox(&box);

  std::FILE* f = std::tmpfile();
  ASSERT_EQ(WriteStockBlockLine(f), 1);
  ASSERT_EQ(WriteStockBoxLine(f), 1);
  std::rewind(f);
  char text[512] = "";
  std::string all;
  while (std::fgets(text, sizeof text, f)) all += text;
  // The allowance is the fourth real and link_type the seventh integer. The box line starts with
  // auto_size, followed by the minimum and the maximum corner.
  EXPECT_EQ(all,
            "   1.00000e+00   5.00000e-01   9.00000e+01   3.00000e-01   5.00000e-01   1.00000e+00\n"
            " 0 0 1 0 0 0 2 0\n"
            " 0   -1.00000e+00   -2.00000e+00   -3.00000e+00    4.00000e+00    5.00000e+00    6.00000e+00\n");
  ResetStockBlock();
  std::rewind(f);
  EXPECT_EQ(ReadStockBlockLine(f), 1);
  EXPECT_EQ(ReadStockBoxLine(f), 1);
  GetStockBlock(&b);
  GetStoredStockBox(&box);
  // Exact comparison works because 0.3 survives the printed six significant digits; a value with
  // more digits would come back rounded.
  EXPECT_EQ(b.allowance, 0.3);
  EXPECT_EQ(b.link_type, 2);
  EXPECT_EQ(GetCurrentAllowance(), 0.3);
  EXPECT_EQ(box.auto_size, 0);
  EXPECT_EQ(box.max[2], 6.0);
  // A short line changes nothing.
  EXPECT_EQ(ReadStockBoxLine(f), 0);
  std::fclose(f);
  ResetStockBlock();
}

// Opening a model stores its stock block: the allowance the file holds is
// the current one the toolpath writer uses.
TEST(StockBlockRecord, OpeningAModelRestoresTheCurrentAllowance) {
  ResetStockBlock();
  StockBlock b;
  GetStockBlock(&b);
  b.allowance = 0.25;
  SetStockBlock(b);
  // The process id keeps test runs at the same time from sharing a file.
  const std::string path = std::filesystem::temp_directory_path() / ("zor_allowance_" + std::to_string(::getpid()) + ".dsw");
  ASSERT_EQ(SaveModel3D(path.c_str()), 1);
  ResetStockBlock();
  // Proves that the reset cleared the allowance, so the 0.25 below must come from the loaded file.
  ASSERT_EQ(GetCurrentAllowance(), 0.0);
  ASSERT_EQ(LoadModel3D(path.c_str(), 0), 1);
  std::filesystem::remove(path);
  EXPECT_EQ(GetCurrentAllowance(), 0.25);
  ResetStockBlock();
}

}  // namespace
