#include "zvcnccom/channel_settings_dialog.h"

#include "platform/message_box.h"

namespace zvcnc {
namespace {

// The hook the host or a test installs to answer the port dialogs: wiring
// set once for the process, like the window system it stands for.
PortUiDriver* g_driver = nullptr;

PortUiDriver& driver(const std::string& what) {
  if (!g_driver) throw UnansweredPrompt(what + " was not answered: no UI driver is installed");
  return *g_driver;
}

bool in_range(int value, size_t count) { return value >= 0 && static_cast<size_t>(value) < count; }

}  // namespace

PortUiDriver* set_port_ui_driver(PortUiDriver* d) {
  PortUiDriver* previous = g_driver;
  g_driver = d;
  return previous;
}

// Without a driver of its own the message goes to the system's message box,
// which the UI driver answers and records like any other.
void ShowPortMessage(void* owner, const std::string& text, const std::string& title) {
  if (g_driver) {
    g_driver->message_box(owner, text, title);
    return;
  }
  MessageBoxA(static_cast<HWND>(owner), text.c_str(), title.c_str(), MB_OK);
}

int RunChannelSettings(void* owner, bool new_mode, int edited_port, const PortRecord* start, PortRecord* chosen) {
  ChannelSettingsForm form;
  form.new_mode = new_mode;
  if (start) {
    form.speed = start->speed;
    form.data_bits = start->data_bits;
    form.parity = start->parity;
    form.stop_bits = start->stop_bits;
    form.flow = start->flow;
    form.wait_xon = start->wait_xon != 0;
  }
  std::vector<int> offered;
  if (new_mode) {
    if (available_ports().empty()) {
      ShowPortMessage(owner, "No ports available!", "Error message");
      return kDialogCancel;
    }
    offered = available_ports();
  } else {
    offered = {edited_port};
  }
  for (int n : offered) form.ports.push_back("COM" + std::to_string(n));
  form.port = 0;

  const int result = driver(std::string("dialog \"") + kChannelSettingsTitle + "\"").channel_settings(owner, form);
  if (result != kDialogOk) return result;
  // A selection outside a list cannot be made in the dialog; an answer that
  // names one is refused rather than stored.
  if (!in_range(form.port, offered.size()) || !in_range(form.speed, kSpeedItems.size()) ||
      !in_range(form.data_bits, kDataBitsItems.size()) || !in_range(form.parity, kParityItems.size()) ||
      !in_range(form.stop_bits, kStopBitsItems.size()) || !in_range(form.flow, kFlowItems.size()))
    throw UnansweredPrompt(std::string("dialog \"") + kChannelSettingsTitle + "\" was answered with a selection outside its lists");
  if (chosen) {
    chosen->port = offered[static_cast<size_t>(form.port)];
    chosen->speed = form.speed;
    chosen->data_bits = form.data_bits;
    chosen->parity = form.parity;
    chosen->stop_bits = form.stop_bits;
    chosen->flow = form.flow;
    chosen->wait_xon = form.wait_xon ? 1 : 0;
  }
  return kDialogOk;
}

}  // namespace zvcnc
