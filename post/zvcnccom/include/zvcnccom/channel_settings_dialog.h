#pragma once
// The dialog "Channel Settings:" in which a port's settings are chosen,
// and the driver that answers it (and the library's message boxes) in
// place of a person. Without a driver of its own the dialog fails at once
// with the system's UnansweredPrompt and message boxes go to the system's
// message box; nothing waits for an answer that cannot come.
#include <string>
#include <vector>

#include "platform/ui_driver.h"
#include "zvcnccom/port_settings.h"
#include "zvcnccom/export.h"

namespace zvcnc {

inline constexpr const char* kChannelSettingsTitle = "Channel Settings:";
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Controls of the dialog, with their item texts.
enum ChannelSettingsControl {
  kCtlPort = 1016,
  kCtlSpeed = 1017,
  kCtlDataBits = 1018,
  kCtlParity = 1019,
  kCtlFlow = 1020,
  kCtlStopBits = 1021,
  kCtlWaitXon = 1010,
};
inline const std::vector<std::string> kSpeedItems = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
inline const std::vector<std::string> kDataBitsItems = {"7", "8"};
inline const std::vector<std::string> kParityItems = {"None", "Even", "Odd"};
inline const std::vector<std::string> kStopBitsItems = {"1", "2"};
inline const std::vector<std::string> kFlowItems = {"Xon / Xoff", "Hardware"};
inline constexpr const char* kWaitXonLabel = "Heidenhein (wait XOn):";

// What the dialog shows and what the driver changes: the port list
// ("COM%d" entries) and the selected position of every list.
struct ChannelSettingsForm {
  bool new_mode = true;
  std::vector<std::string> ports;
  int port = 0;  // selected position in ports
  int speed = 3, data_bits = 1, parity = 0, stop_bits = 0, flow = 0;
  bool wait_xon = false;
};

class PortUiDriver {
 public:
  virtual ~PortUiDriver() = default;
  // Fills in the form; returns kDialogOk or kDialogCancel.
  virtual int channel_settings(void* owner, ChannelSettingsForm& form) = 0;
  virtual void message_box(void* owner, const std::string& text, const std::string& title) = 0;
};

// A prompt nobody answers fails at once, as every prompt of the system does.
using UnansweredPrompt = plat::ui::UnansweredPrompt;

// Installs the driver (nullptr: none); returns the previous one.
ZVCNCCOM_API PortUiDriver* set_port_ui_driver(PortUiDriver* driver);

// Shows a message box through the driver.
void ShowPortMessage(void* owner, const std::string& text, const std::string& title);

// Runs the dialog. New mode offers the available ports; edit mode only
// edited_port. start holds the values to show (nullptr: defaults). On OK,
// *chosen gets the chosen values and port. Returns the dialog's result.
int RunChannelSettings(void* owner, bool new_mode, int edited_port, const PortRecord* start, PortRecord* chosen);

}  // namespace zvcnc
