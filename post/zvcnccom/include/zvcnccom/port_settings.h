#pragma once
// Settings of the serial machine ports COM1..COM8 that the user configured
// for sending NC programs, kept in "zordnc.ini" in the NC sender's folder.
//
// The file holds two lines per port: "[COM%d]" and the six numbers speed
// index, data bits index, flow control index, parity index, stop bits
// index, wait-for-XON flag (flow control stands third, parity fourth).
#include <string>
#include <vector>

#include "zvcnccom/export.h"

namespace zvcnc {

struct PortRecord {
  int port = 0;       // n of COMn, 1..8
  int speed = 3;      // index into 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
  int data_bits = 1;  // 0: 7 bits, 1: 8 bits
  int parity = 0;     // 0 none, 1 even, 2 odd
  int flow = 0;       // 0 XON/XOFF, 1 hardware (RTS/CTS)
  int stop_bits = 0;  // 0: one, 1: two stop bits
  int wait_xon = 0;   // 1: wait for XON before sending
  bool operator==(const PortRecord&) const = default;
};

inline constexpr int kSpeedTable[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The lists the library keeps for the life of the process.
ZVCNCCOM_API const std::vector<PortRecord>& configured_ports();
const std::vector<int>& available_ports();

// The settings file: application_path + "/zordnc.ini".
std::string port_ini_path();
// Reads the file, appending the ports not yet configured, then probes.
ZVCNCCOM_API void ReadPortIni();
// Rebuilds the available list: ports 1..8 not configured that open.
void ProbePorts();
// Replaces the file with the configured list; false when it could not be written.
bool WritePortIni();

// Empties both lists (the library never does by itself; tests start clean).
ZVCNCCOM_API void ForgetPortSettings();

}  // namespace zvcnc

// The library's exports, as the DNC sending calls them. A window owner is
// an opaque handle here.
extern "C" {
extern ZVCNCCOM_API char application_path[256];
ZVCNCCOM_API int GetApplicationPath();
ZVCNCCOM_API int GetActivePortsDll(int* ports, int max, int* count);
ZVCNCCOM_API int AddNewPortDll(void* owner);
ZVCNCCOM_API int EditPortDll(void* owner, int port);
ZVCNCCOM_API int DeletePortDll(int port);
}
