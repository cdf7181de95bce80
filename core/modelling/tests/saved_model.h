#pragma once
// Helpers of the tests that build a model, save it and compare the file
// with a stored copy: an entity committed as the commands commit it (a
// surface with its display lines) and a saved file read whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/entity_data.h"
#include "model/model_file.h"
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

// The model as it stands, saved, must equal the stored copy `name` in the
// folder of test data (the undo journal cleared first, as a model read
// has none). ZOR_UPDATE_GOLDEN=1 rewrites the stored copy.
inline void expect_saved_model_is(const std::filesystem::path& data, const char* name) {
  namespace fs = std::filesystem;
  Undo_Clear();
  const fs::path dir = fs::temp_directory_path() / (std::string("zor_model_") + name);
  fs::create_directories(dir);
  const fs::path out = dir / name;
  ASSERT_EQ(SaveModel3D(out.string().c_str()), 1);
  const fs::path golden = data / name;
  if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(read_all(out), read_all(golden));
  fs::remove_all(dir);
}

}  // namespace saved_model_test
