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

namespace zor::model::test {

// A curve record of n points (i, i·scale, 0), numbered.
CurveRecord* test_record(int n, double scale, int number = 0);
// A surface entity of the kind with every part of that kind filled, 2 × 1
// patches, display lines (two v-lines and two u-lines of 3 points).
Obj3D* make_surface(int kind);
// First point of a surface's kind part that a copy must not share.
Point3d* kind_part_point(Obj3D* surface);

}  // namespace zor::model::test
