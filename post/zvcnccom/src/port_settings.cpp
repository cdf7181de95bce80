/*
 * Keeps the configured ports and the available ports in two lists shared by the whole process, and
 * offers them to callers through C exports. Each export first merges the settings file into memory
 * and probes the devices; adding, editing and deleting then change the configured list and write
 * it back. A record already in memory wins over the one in the file. Nothing here locks the lists.
 */
#include "zvcnccom/port_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/replace_file.h"
#include "zvcnccom/channel_settings_dialog.h"
#include "zvcnccom/port_channel.h"

namespace zvcnc {
namespace {

std::vector<PortRecord>& configured() {
  static std::vector<PortRecord> list;
  return list;
}
std::vector<int>& available() {
  static std::vector<int> list;
  return list;
}

// The pointer is into the vector, so adding or erasing records may invalidate it.
PortRecord* find_configured(int port) {
  for (auto& r : configured())
    if (r.port == port) return &r;
  return nullptr;
}

bool is_available(int port) {
  const auto& a = available();
  return std::find(a.begin(), a.end(), port) != a.end();
}

}  // namespace

const std::vector<PortRecord>& configured_ports() { return configured(); }
const std::vector<int>& available_ports() { return available(); }

void ForgetPortSettings() {
  configured().clear();
  available().clear();
}

std::string port_ini_path() { return std::string(application_path) + "/zordnc.ini"; }

// A port counts as available when it can be opened and locked right now; it is closed again at
// once so that the probe does not hold it.
void ProbePorts() {
  available().clear();
  for (int n = 1; n <= 8; ++n) {
    if (find_configured(n)) continue;
    PortChannel channel;
    if (channel.Open(n)) {
      available().push_back(n);
      channel.Close();
    }
  }
}

// A missing file leaves both lists as they are. Reading stops at the first malformed entry, and
// records before it are kept.
void ReadPortIni() {
  FILE* f = std::fopen(port_ini_path().c_str(), "r");
  if (!f) return;
  ProbePorts();
  char header[256];
  char values[256];
  while (std::fgets(header, sizeof header, f)) {
    // In "[COM3]" the character at index 4 is the digit.
    if (std::strlen(header) < 5 || header[4] < '1' || header[4] > '8') break;
    const int port = header[4] - '0';
    if (!std::fgets(values, sizeof values, f)) break;
    PortRecord r;
    r.port = port;
    const int got = std::sscanf(values, "%d %d %d %d %d %d", &r.speed, &r.data_bits, &r.flow, &r.parity,
                                &r.stop_bits, &r.wait_xon);
    // Five numbers are enough, and the XON flag is then 0; fewer end the reading.
    if (got < 5) break;
    if (got == 5) r.wait_xon = 0;
    // A port that is busy right now (another program sends over it) keeps
    // its record: settings are only dropped when the user deletes them.
    if (!find_configured(port)) configured().push_back(r);
  }
  std::fclose(f);
}

bool WritePortIni() {
  return plat::replace_file(port_ini_path(), [](FILE* f) {
    for (const auto& r : configured()) {
      if (std::fprintf(f, "[COM%d]\n%d %d %d %d %d %d\n", r.port, r.speed, r.data_bits, r.flow, r.parity,
                       r.stop_bits, r.wait_xon) < 0)
        return false;
    }
    return true;
  });
}

}  // namespace zvcnc

using zvcnc::PortRecord;

extern "C" {

int GetActivePortsDll(int* ports, int max, int* count) {
  zvcnc::ReadPortIni();
  // Needed again because ReadPortIni probes before it adds records, so a port new from the file
  // could still be listed as available, and without a file it does not probe.
  zvcnc::ProbePorts();
  int copied = 0;
  for (const auto& r : zvcnc::configured_ports()) {
    if (copied >= max) break;
    ports[copied++] = r.port;
  }
  if (count) *count = copied;
  return copied;
}

// Returns the new port's number, or -1 when the dialog was not confirmed. The last configured
// record supplies the starting values.
int AddNewPortDll(void* owner) {
  zvcnc::ReadPortIni();
  zvcnc::ProbePorts();
  const auto& list = zvcnc::configured();
  const PortRecord* start = list.empty() ? nullptr : &list.back();
  PortRecord chosen;
  if (zvcnc::RunChannelSettings(owner, true, 0, start, &chosen) != zvcnc::kDialogOk) return -1;
  zvcnc::configured().push_back(chosen);
  zvcnc::WritePortIni();
  return chosen.port;
}

int EditPortDll(void* owner, int port) {
  zvcnc::ReadPortIni();
  zvcnc::ProbePorts();
  if (!zvcnc::find_configured(port)) {
    if (!zvcnc::is_available(port)) {
      zvcnc::ShowPortMessage(owner, "Port is not available!", "Error message");
      return 0;
    }
    auto& list = zvcnc::configured();
    // A copy, not a reference, because push_back may move the records.
    PortRecord added = list.empty() ? PortRecord{} : list.back();
    added.port = port;
    list.push_back(added);
  }
  PortRecord* record = zvcnc::find_configured(port);
  PortRecord chosen;
  const int result = zvcnc::RunChannelSettings(owner, false, port, record, &chosen);
  if (result != zvcnc::kDialogOk) return result;
  // Looked up again because the list may have changed while the dialog was open, which would leave
  // the old pointer dangling.
  record = zvcnc::find_configured(port);
  chosen.port = port;
  *record = chosen;
  zvcnc::WritePortIni();
  return 0;
}

// Returns 1 when a record was removed and 0 when the port was not configured.
int DeletePortDll(int port) {
  zvcnc::ReadPortIni();
  zvcnc::ProbePorts();
  auto& list = zvcnc::configured();
  auto it = std::find_if(list.begin(), list.end(), [port](const PortRecord& r) { return r.port == port; });
  if (it == list.end()) return 0;
  list.erase(it);
  // Without this the next ReadPortIni would bring the record back from the file.
  zvcnc::WritePortIni();
  return 1;
}

}  // extern "C"
