#pragma once
// The drafting commands driven as a person would: the selection fixture
// with the drafting edits' state and the undo journal cleared around each
// test, and the answers of the value dialog and the two-choice question.
#include <string>

#include "lib2d/element_split2d.h"
#include "lib2d/undo2d.h"
#include "selection_fixture.h"

class DraftingTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    reset_drafting_edits2d();
  }
  void TearDown() override {
    Undo_freeJournal();
    reset_drafting_edits2d();
    SelectionTest::TearDown();
  }
  static void push_value(const std::string& text, int button = 1) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, text}}, button});
  }
  static void push_choice(int choice) {
    plat::ui::push_dialog({"GET_ALT4", {{3078 + choice, plat::ui::FieldValue::Kind::Check, "", 1}}, 1});
  }
};
