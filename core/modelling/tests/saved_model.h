#pragma once
// Helpers of the tests that build a model, save it and compare the file
// with a stored copy: an entity committed as the commands commit it (a
// surface with its display lines) and a saved file read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/entity_data.h"
#include "model/undo.h"
#include "modelling/surface_isolines.h"

namespace saved_model_test {

inline std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void commit(Obj3D* e) {
  if (SurfaceOf(e)) {
    ASSERT_EQ(BuildSurfaceIsoLines(e), 1);
  }
  Undo_CommitEntity(e, 1);
}

}  // namespace saved_model_test
