#pragma once
// A fresh model for every test: empty lists and journal, ids from 1,
// default categories and level table, no simulated memory failure.
#include <gtest/gtest.h>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/undo.h"

namespace zor::model::test {

void reset_model();

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_model(); }
  void TearDown() override { reset_model(); }
};

// Count of entities on a list.
int list_size(const EntityList& list);
// Entity with points on the pending list: a polyline of the points.
Obj3D* make_polyline(std::initializer_list<Point3d> points);

}  // namespace zor::model::test
