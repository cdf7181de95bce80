#pragma once
// A fresh model and a folder of its own for every translator test; the
// translator's messages recorded by number.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/ent_list.h"
#include "model/model_file.h"
#include "model_fixture.h"
#include "trans/trans.h"

namespace zor::model::test {

inline std::vector<int> g_errors;
inline int record_error(int message, ...) {
  g_errors.push_back(message);
  return 0;
}
inline int g_progress_ops = 0;
inline int count_progress(int op, double) {
  g_progress_ops |= 1 << op;
  return 0;
}

class TranslatorTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("zor_trans_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    g_errors.clear();
    g_progress_ops = 0;
    IGES_SetErrMesHandler(record_error);
    IGES_SetBrkHandler(nullptr);
    IGES_SetProgressHandler(count_progress);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ModelTest::TearDown();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static int translate(int (*translator)(int, char**), const std::string& in, const std::string& out) {
    std::string a = in, b = out;
    char empty[1] = {0};
    char* vector[] = {empty, a.data(), b.data()};
    return translator(3, vector);
  }
  // Translates in and merges the output into the model: the model's
  // entities (none when the translation failed).
  std::vector<Obj3D*> imported(int (*translator)(int, char**), const std::string& in) {
    if (translate(translator, in, path("out.dsw")) != 1) return {};
    EXPECT_EQ(LoadModel3D(path("out.dsw").c_str(), 1), 1);
    std::vector<Obj3D*> out;
    for (Obj3D* e = model_list().head; e; e = e->next) out.push_back(e);
    return out;
  }
  std::filesystem::path dir_;
};

inline double gap(const Point3d& a, const Point3d& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace zor::model::test
