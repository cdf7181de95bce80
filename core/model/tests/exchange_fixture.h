#pragma once
// What the exchange writers' tests share: the text a writer put into a
// memory file, and a selection of entities in a given order.
#include <cstdio>
#include <string>
#include <vector>

#include "model_fixture.h"

namespace zor::model::test {

// What write(file) put into a memory file.
template <class F>
std::string written(F&& write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::fflush(f);
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

class SelectionTest : public ModelTest {
 protected:
  void TearDown() override {
    EntList_Free(&list_);
    ModelTest::TearDown();
  }
  // The entities in the given order.
  void select(std::vector<Obj3D*> entities) {
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) EntList_Prepend(&list_, *it);
  }
  EntListNode* list_ = nullptr;
};

}  // namespace zor::model::test
