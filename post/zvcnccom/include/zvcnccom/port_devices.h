#pragma once
// Machine port numbers and the devices behind them.
//
// Ports are numbered COM n = n and LPT n = 1000 + n (n = 1..8). On this
// platform each name maps to a device file through a setting: the
// environment variable ZOR_PORT_COM<n> or ZOR_PORT_LPT<n> when it is set,
// else /dev/ttyS<n-1> for COM n and /dev/lp<n-1> for LPT n.
#include <string>

#include "zvcnccom/export.h"

namespace zvcnc {

inline constexpr int kParallelPortBase = 1000;

inline bool is_parallel_port(int port) { return port > kParallelPortBase; }
// The single digit of the port name: the number itself, or the number
// modulo 1000 for a parallel port.
inline int port_digit(int port) { return is_parallel_port(port) ? port % kParallelPortBase : port; }
// "COM" or "LPT".
inline const char* port_kind_name(int port) { return is_parallel_port(port) ? "LPT" : "COM"; }

// "COM2", "LPT1".
ZVCNCCOM_API std::string port_name(int port);

// The device file that stands for the port.
ZVCNCCOM_API std::string port_device_path(int port);

}  // namespace zvcnc
