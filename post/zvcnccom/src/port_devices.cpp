/*
 * Derives a port's name and device path from its number, with the name also selecting the
 * environment setting.
 */
#include "zvcnccom/port_devices.h"

#include <cstdlib>

namespace zvcnc {

std::string port_name(int port) {
  return std::string(port_kind_name(port)) + std::to_string(port_digit(port));
}

std::string port_device_path(int port) {
  const std::string name = port_name(port);
  if (const char* mapped = std::getenv(("ZOR_PORT_" + name).c_str()); mapped && *mapped)
    return mapped;
  // COM3 gives /dev/ttyS2; an index below zero is raised to 0.
  const int index = port_digit(port) - 1;
  return (is_parallel_port(port) ? "/dev/lp" : "/dev/ttyS") + std::to_string(index < 0 ? 0 : index);
}

}  // namespace zvcnc
