// The STEP writer's file as OpenCASCADE's STEP reader sees it: read done,
// the instances and their coordinates in the model it builds (the file
// holds no shape representation, so nothing is transferred to shapes).
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Polyline.hxx>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "model/step_writer.h"
#include "model_fixture.h"

namespace zor::model::test {
namespace {

class StepOcctTest : public ModelTest {
 protected:
  void TearDown() override {
    EntList_Free(&list_);
    ModelTest::TearDown();
  }
  // The writer's whole file, written to memory: the reader takes it as a
  // stream, so no temporary folder is involved.
  std::string written() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    if (!f) return {};
    EXPECT_EQ(StepWriteEntities(f, list_), 1);
    EXPECT_EQ(std::fclose(f), 0);
    std::string file(text, size);
    std::free(text);
    return file;
  }
  EntListNode* list_ = nullptr;
};

TEST_F(StepOcctTest, TheReaderFindsThePointsAndPolylinesWritten) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
  EntList_Prepend(&list_, make_polyline({{2, 0, 0}, {2, 1, 0.5}}));
  EntList_Prepend(&list_, make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.125}}));
  EntList_Prepend(&list_, Obj3D_CreateLine(a, b));
  const std::string file = written();
  ASSERT_FALSE(file.empty());

  STEPControl_Reader reader;
  std::istringstream stream(file);
  ASSERT_EQ(reader.ReadStream("points.stp", stream), IFSelect_RetDone) << file;
  const Handle(StepData_StepModel) model = reader.StepModel();
  ASSERT_EQ(model->NbEntities(), 3 + 4 + 3) << file;
  // Instances in the order written: points, then the polyline naming them.
  const std::vector<std::vector<double>> points = {{0, 0, 0}, {10, 5, 0}, {}, {0, 0, 0}, {1, 0, 0},
                                                   {1, 1, 0.125}, {}, {2, 0, 0}, {2, 1, 0.5}, {}};
  const std::vector<int> polyline_sizes = {0, 0, 2, 0, 0, 0, 3, 0, 0, 2};
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const auto& want = points[i - 1];
    if (!want.empty()) {
      const auto p = Handle(StepGeom_CartesianPoint)::DownCast(model->Value(i));
      ASSERT_FALSE(p.IsNull()) << "#" << i;
      ASSERT_EQ(p->NbCoordinates(), 3);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->CoordinatesValue(k + 1), want[k], 1e-12) << "#" << i;
    } else {
      const auto l = Handle(StepGeom_Polyline)::DownCast(model->Value(i));
      ASSERT_FALSE(l.IsNull()) << "#" << i;
      ASSERT_EQ(l->NbPoints(), polyline_sizes[i - 1]) << "#" << i;
      EXPECT_EQ(model->Number(l->PointsValue(1)), i - polyline_sizes[i - 1]);
    }
  }
}

}  // namespace
}  // namespace zor::model::test
