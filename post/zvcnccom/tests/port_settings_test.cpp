/*
 * Runs the port list through its exported calls (add, edit, delete, list active) and compares the
 * records and the text of zordnc.ini afterwards. The fixture points application_path at a scratch
 * folder, maps COM1 to COM8 so that only COM2 and COM3 can be opened, and puts a scripted driver
 * in place of the dialogs. The records outlive a single call, so they are forgotten before and
 * after each test; a test writes its ini file before the first call that needs the records.
 */
#include "zvcnccom/port_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pty_pair.h"
#include "zvcnccom/channel_settings_dialog.h"
#include "zvcnccom/port_channel.h"

namespace {

namespace fs = std::filesystem;
using zortest::PtyPair;
using zortest::ScopedEnv;
using zvcnc::ChannelSettingsForm;
using zvcnc::PortRecord;

// Answers the dialog and message boxes as a test tells it to, keeping what
// was shown.
struct ScriptedUi : zvcnc::PortUiDriver {
  // Unless a test sets its own answer, the dialog is accepted with the form unchanged.
  std::function<int(ChannelSettingsForm&)> answer = [](ChannelSettingsForm&) { return zvcnc::kDialogOk; };
  std::vector<ChannelSettingsForm> shown;
  std::vector<std::string> messages;
  int channel_settings(void*, ChannelSettingsForm& form) override {
    // The copy is taken before the answer runs, so shown holds what the dialog was offered and not
    // what the test made of it.
    shown.push_back(form);
    return answer(form);
  }
  void message_box(void*, const std::string& text, const std::string& title) override {
    messages.push_back(title + ": " + text);
  }
};

// COM2 and COM3 are pseudo-terminals that open; the other ports have no device.
struct PortSettings : ::testing::Test {
  fs::path folder;
  PtyPair com2, com3;
  // ScopedEnv cannot be copied, so the vector holds pointers. The variables go back to their old
  // values when the fixture is destroyed, after TearDown.
  std::vector<std::unique_ptr<ScopedEnv>> maps;
  ScriptedUi ui;

  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("zvcnc_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::strcpy(application_path, folder.c_str());
    for (int n = 1; n <= 8; ++n) {
      // Each of the eight names is mapped, so the real ports of the computer running the tests
      // cannot change the results.
      const std::string device = n == 2 ? com2.slave_path() : n == 3 ? com3.slave_path() : "/nonexistent/ttyS" + std::to_string(n);
      maps.push_back(std::make_unique<ScopedEnv>("ZOR_PORT_COM" + std::to_string(n), device));
    }
    zvcnc::ForgetPortSettings();
    zvcnc::set_port_ui_driver(&ui);
  }
  void TearDown() override {
    // The driver is a member of this fixture, so the global pointer to it must be cleared before
    // the fixture goes away.
    zvcnc::set_port_ui_driver(nullptr);
    zvcnc::ForgetPortSettings();
    fs::remove_all(folder);
  }
  void write_ini(const std::string& text) { std::ofstream(folder / "zordnc.ini") << text; }
  std::string read_ini() {
    std::ifstream in(folder / "zordnc.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<int> active() {
    int ports[8];
    // The count starts at -1, so a call that leaves it unset does not pass for an empty list.
    int count = -1;
    GetActivePortsDll(ports, 8, &count);
    return std::vector<int>(ports, ports + count);
  }
};

TEST_F(PortSettings, ReadsTheSixNumbersInFileOrder) {
  write_ini("[COM2]\n3 1 0 2 0 1\n");
  EXPECT_EQ(active(), std::vector<int>{2});
  // In the file the order is speed, data bits, flow, parity, stop bits, wait: in "3 1 0 2 0 1" the
  // 2 is the parity and the 0 before it the flow. The speed is an index into kSpeedTable, so 3
  // stands for 9600.
  const PortRecord expected{.port = 2, .speed = 3, .data_bits = 1, .parity = 2, .flow = 0, .stop_bits = 0, .wait_xon = 1};
  ASSERT_EQ(zvcnc::configured_ports().size(), 1u);
  EXPECT_EQ(zvcnc::configured_ports()[0], expected);
  EXPECT_EQ(zvcnc::kSpeedTable[zvcnc::configured_ports()[0].speed], 9600);
}

TEST_F(PortSettings, FiveNumbersMeanNoWaitFourEndTheReading) {
  // COM2 has five numbers and is kept with wait_xon 0. COM3 has four, which ends the reading, so
  // the complete COM1 record after it is lost as well.
  write_ini("[COM2]\r\n3 1 0 2 0\r\n[COM3]\r\n3 1 0 2\r\n[COM1]\r\n1 1 1 1 1 1\r\n");
  EXPECT_EQ(active(), std::vector<int>{2});
  EXPECT_EQ(zvcnc::configured_ports()[0].wait_xon, 0);
  EXPECT_EQ(zvcnc::configured_ports()[0].parity, 2);
}

TEST_F(PortSettings, MissingFileAndBadHeaderReadAsNothing) {
  EXPECT_TRUE(active().empty());
  write_ini("[COM9]\n3 1 0 2 0 1\n");
  EXPECT_TRUE(active().empty());
}

TEST_F(PortSettings, ActivePortsStopAtMax) {
  write_ini("[COM2]\n3 1 0 0 0 0\n[COM3]\n4 1 0 0 0 0\n");
  int ports[2] = {0, 0};
  int count = -1;
  GetActivePortsDll(ports, 1, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ports[0], 2);
  GetActivePortsDll(ports, 0, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(PortSettings, DeletingTheFirstOfThreeKeepsTheOthersInOrder) {
  write_ini("[COM2]\n1 1 0 0 0 0\n[COM3]\n2 0 1 1 1 0\n[COM5]\n7 1 0 2 0 1\n");
  EXPECT_EQ(DeletePortDll(2), 1);
  EXPECT_EQ(read_ini(), "[COM3]\n2 0 1 1 1 0\n[COM5]\n7 1 0 2 0 1\n");
  EXPECT_EQ(DeletePortDll(7), 0) << "an unknown port changes nothing";
  // COM5 is listed although its device does not exist: the list shows what is configured, not what
  // can be opened.
  EXPECT_EQ(active(), (std::vector<int>{3, 5}));
}

TEST_F(PortSettings, BusyPortKeepsItsRecord) {
  zvcnc::PortChannel other_program;
  // The port is held open before the records are first read, so both the reading and the rewriting
  // of the file have to keep COM2 while it is busy.
  ASSERT_EQ(other_program.Open(2), 1);
  write_ini("[COM2]\n3 1 0 2 0 1\n[COM3]\n5 1 1 0 0 0\n");
  EXPECT_EQ(active(), (std::vector<int>{2, 3}));
  EXPECT_EQ(DeletePortDll(3), 1);
  EXPECT_EQ(read_ini(), "[COM2]\n3 1 0 2 0 1\n");
  other_program.Close();
}

TEST_F(PortSettings, AddOffersFreePortsStartingFromTheLastRecord) {
  write_ini("[COM5]\n6 0 1 1 1 1\n");
  ui.answer = [](ChannelSettingsForm& form) {
    // The form's port is an index into the offered names, not a port number: 1 picks the second of
    // COM2 and COM3.
    form.port = 1;  // COM3
    form.speed = 7;
    return zvcnc::kDialogOk;
  };
  EXPECT_EQ(AddNewPortDll(nullptr), 3);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_TRUE(ui.shown[0].new_mode);
  EXPECT_EQ(ui.shown[0].ports, (std::vector<std::string>{"COM2", "COM3"}));
  EXPECT_EQ(ui.shown[0].speed, 6);
  EXPECT_TRUE(ui.shown[0].wait_xon);
  // The new record goes to the end. Its values start as a copy of the last record, 6 0 1 1 1 1,
  // and only the speed was changed, to 7.
  EXPECT_EQ(read_ini(), "[COM5]\n6 0 1 1 1 1\n[COM3]\n7 0 1 1 1 1\n");
}

TEST_F(PortSettings, AddWithDefaultsAndCancel) {
  ui.answer = [](ChannelSettingsForm&) { return zvcnc::kDialogCancel; };
  EXPECT_EQ(AddNewPortDll(nullptr), -1);
  const ChannelSettingsForm& form = ui.shown.at(0);
  EXPECT_EQ(form.speed, 3);
  EXPECT_EQ(form.data_bits, 1);
  EXPECT_EQ(form.parity, 0);
  EXPECT_EQ(form.stop_bits, 0);
  EXPECT_EQ(form.flow, 0);
  EXPECT_FALSE(form.wait_xon);
  EXPECT_FALSE(fs::exists(folder / "zordnc.ini"));
}

TEST_F(PortSettings, AddWithoutFreePortsSaysSo) {
  write_ini("[COM2]\n3 1 0 0 0 0\n[COM3]\n3 1 0 0 0 0\n");
  EXPECT_EQ(AddNewPortDll(nullptr), -1);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Error message: No ports available!"});
}

TEST_F(PortSettings, EditStoresTheValuesOrReturnsCancel) {
  write_ini("[COM2]\n3 1 0 0 0 0\n");
  ui.answer = [](ChannelSettingsForm& form) {
    form.parity = 1;
    form.flow = 1;
    form.wait_xon = true;
    return zvcnc::kDialogOk;
  };
  EXPECT_EQ(EditPortDll(nullptr, 2), 0);
  EXPECT_FALSE(ui.shown[0].new_mode);
  EXPECT_EQ(ui.shown[0].ports, std::vector<std::string>{"COM2"});
  // Flow is the third number and parity the fourth; both became 1, and the last number is the wait
  // flag.
  EXPECT_EQ(read_ini(), "[COM2]\n3 1 1 1 0 1\n");
  ui.answer = [](ChannelSettingsForm& form) {
    form.speed = 0;
    return zvcnc::kDialogCancel;
  };
  // The form was changed before the cancel, and that change must not reach the file.
  EXPECT_EQ(EditPortDll(nullptr, 2), zvcnc::kDialogCancel);
  EXPECT_EQ(read_ini(), "[COM2]\n3 1 1 1 0 1\n");
}

TEST_F(PortSettings, EditOfAFreePortAddsItAndOfAMissingPortRefuses) {
  write_ini("[COM2]\n4 0 1 2 1 0\n");
  ui.answer = [](ChannelSettingsForm&) { return zvcnc::kDialogCancel; };
  EXPECT_EQ(EditPortDll(nullptr, 3), zvcnc::kDialogCancel);
  // COM3 had no record, so one was added with the values of the last one, COM2, whose speed is 4.
  EXPECT_EQ(ui.shown.at(0).speed, 4);
  EXPECT_EQ(active(), (std::vector<int>{2, 3})) << "the record stays although the dialog was cancelled";

  // A refused port gives 0, just like a stored edit; the message is what tells them apart.
  EXPECT_EQ(EditPortDll(nullptr, 6), 0);
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Error message: Port is not available!"});
}

TEST_F(PortSettings, UnansweredDialogFailsAtOnce) {
  zvcnc::set_port_ui_driver(nullptr);
  EXPECT_THROW(AddNewPortDll(nullptr), zvcnc::UnansweredPrompt);
}

TEST(ApplicationPath, FindsTheSenderInTheCurrentFolder) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("zvcnc_app_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "ncsend") << "";
  const fs::path old = fs::current_path();
  fs::current_path(folder);
  GetApplicationPath();
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before the scratch folder is removed.
  fs::current_path(old);
  EXPECT_EQ(std::string(application_path), folder.string());
  fs::remove_all(folder);
}

}  // namespace
