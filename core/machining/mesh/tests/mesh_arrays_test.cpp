#include <gtest/gtest.h>
#include "mesh/mesh_arrays.h"
TEST(MeshArrays, Placeholder) { zor::mesh::PointArray a(3); EXPECT_EQ(a.count, 3); }
