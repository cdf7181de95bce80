#include <gtest/gtest.h>

#include "platform/resources.h"

TEST(ShellResources, LoadWithoutErrors) {
  EXPECT_TRUE(plat::res::load_errors().empty()) << (plat::res::load_errors().empty() ? "" : plat::res::load_errors().front());
}
