#pragma once
// A command framework that commands called from the test thread wait in:
// locks and input events made, the UI driver empty, waits for input that
// fail after two seconds without an answer, the input state as at load.
#include <gtest/gtest.h>

#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "shell/entity_input.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
    zor::shell::set_input_wait_limit(2000);
    zor::shell::reset_entity_input();
  }
  void TearDown() override {
    zor::shell::reset_entity_input();
    zor::shell::end_command_framework(2000);
  }
};
