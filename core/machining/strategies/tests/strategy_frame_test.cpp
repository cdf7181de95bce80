/*
 * Checks a computed step and its refusal message against worked values, then runs the work-file
 * clean-up inside a scratch directory.
 */
#include "strategies/strategy_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui_driver.h"

namespace {

TEST(ScallopStep, FlatConcaveAndTooHigh) {
  struct Case {
    double r, h, k, spacing, step;
    bool refused;
  };
  // With r 10 and h 0.1 the step is 2 * sqrt(2 * 10 * 0.1 - 0.1^2) = 2.8213472, and k 0.3 leaves
  // it unchanged. An h above r expects 2 * r = 20 and the message.
  for (const Case c : {Case{10, 0.1, 0, 100, 2.8213472, false}, Case{10, 0.1, 0.3, 100, 2.8213472, false},
                       Case{5, 0.1, -0.02, 100, 1.8955004, false}, Case{10, 12, 0, 100, 20, true},
                       Case{10, 0, 0, 40, 2, false}}) {
    // Clears the message of the refused case before the next one, which expects none.
    plat::ui::reset();
    EXPECT_NEAR(ScallopStep(c.r, c.h, c.k, c.spacing), c.step, 1e-7) << c.r << " " << c.h << " " << c.k;
    EXPECT_EQ(plat::ui::was_shown("Высота гребешка больше радиуса фрезы"), c.refused);
  }
  plat::ui::reset();
}

TEST(DeleteMillWorkFiles, RemovesTheSixNamesOnly) {
  namespace fs = std::filesystem;
  const fs::path before = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "zor_mill_work_files";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  const char* work[] = {"cikleq.beg", "kapmah.beg", "cont.beg", "cont.end", "path.tmp", "cont.ogr"};
  for (const char* name : work) std::ofstream(name) << "x";
  for (const char* name : {"cont.beg.bak", "path.tmp2", "model.dsw"}) std::ofstream(name) << "y";
  DeleteMillWorkFiles();
  DeleteMillWorkFiles();  // none left: nothing happens
  for (const char* name : work) EXPECT_FALSE(fs::exists(name)) << name;
  for (const char* name : {"cont.beg.bak", "path.tmp2", "model.dsw"}) EXPECT_TRUE(fs::exists(name)) << name;
  // The working directory belongs to the whole process, so it is put back before the scratch
  // directory is removed.
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
