// The toolpaths the real run of the layer strategies writes (the expected
// files of the host test) checked position by position against the cube's
// triangles, the slow way: no cutting position lies below the height at
// which the ball first touches a triangle there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <fstream>
#include <set>
#include <vector>
#include <string>

#include "drop_reference.h"
#include "mesh_models.h"

namespace zor::mesh::test {
namespace {

Triangles Cube() {
  // [1, 3] x [0, 2] x [0, 2]
  const MeshPoint p[8] = {{1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}, {1, 0, 2}, {3, 0, 2}, {3, 2, 2}, {1, 2, 2}};
  return Quad(p[4], p[5], p[6], p[7]) + Quad(p[0], p[1], p[5], p[4]) + Quad(p[1], p[2], p[6], p[5]) +
         Quad(p[2], p[3], p[7], p[6]) + Quad(p[3], p[0], p[4], p[7]) + Quad(p[0], p[3], p[2], p[1]);
}

TEST(LayerToolpaths, NoPositionGougesTheCube) {
  const Triangles cube = Cube();
  const ReferenceCutter ball{6.0, 3.0};
  for (const char* name : {"cube_zlevel.1", "cube_equidistant.2"}) {
    std::ifstream in(std::string(ZOR_STRATEGIES_TEST_DATA) + "/" + name);
    ASSERT_TRUE(in) << name;
    std::string line;
    int code = -1, checked = 0;
    while (std::getline(in, line)) {
      double x, y, z;
      int flag;
      if (code == 0 && std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &z, &flag) == 4) {
        bool found = false;
        const double drop = ReferenceDropZ(cube, ball, x, y, &found);
        if (found) {
          EXPECT_GE(z, drop - 0.1) << name << " at " << x << " " << y;
        }
        ++checked;
      }
      // A record's code stands alone on the line before its data.
      int read = 0, end = 0;
      code = std::sscanf(line.c_str(), " %d %n", &read, &end) == 1 && line[end] == '\0' ? read : -1;
    }
    EXPECT_GT(checked, 5) << name;
  }
}

// The hatch passes of the hemisphere host run (angle 0, step 1) lie one
// step apart in plan: every row of cutting positions at its own y, the
// rows 1 apart; the two rows along the edges of the block come no farther
// than a step from their neighbours.
TEST(LayerToolpaths, HatchPassesOneStepApart) {
  std::ifstream in(std::string(ZOR_STRATEGIES_TEST_DATA) + "/hemisphere_hatch.3");
  ASSERT_TRUE(in);
  std::string line;
  int code = -1;
  std::set<long> rows;  // y in thousandths
  while (std::getline(in, line)) {
    double x, y, z;
    int flag;
    if ((code == 0 || code == 1) && std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &z, &flag) == 4 &&
        flag != 2 && flag != 6)
      rows.insert(std::lround(y * 1000));
    int read = 0, end = 0;
    code = std::sscanf(line.c_str(), " %d %n", &read, &end) == 1 && line[end] == '\0' ? read : -1;
  }
  ASSERT_GT(rows.size(), 50u);
  const std::vector<long> ys(rows.begin(), rows.end());
  for (size_t i = 1; i < ys.size(); ++i) {
    const bool edge = i == 1 || i + 1 == ys.size();
    if (edge)
      EXPECT_LE(ys[i] - ys[i - 1], 1002) << ys[i] / 1000.0;
    else
      EXPECT_NEAR(ys[i] - ys[i - 1], 1000, 2) << ys[i] / 1000.0;
  }
}

}  // namespace
}  // namespace zor::mesh::test
