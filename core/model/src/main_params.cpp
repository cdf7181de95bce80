/*
 * Carries the tolerance between the parameter store and the program, along with the attribute
 * settings; a stored tolerance that is missing, not positive or not finite leaves the current one
 * unchanged.
 */
#include "model/main_params.h"

#include <cmath>

#include "model/obj3d.h"
#include "base/shell_state.h"
#include "utils/param_store.h"

namespace {
constexpr const char* kTolerance = "Sys/Main/Tolerance";
}

extern "C" {

void ReadMainParams() {
  double tolerance = 0;
  if (ZPRM_Get(kTolerance, ZPRM_DOUBLE, &tolerance) && tolerance > 0 && std::isfinite(tolerance))
    ZorSetTolerance(tolerance);
  ReadAttributeSettings();
}

void WriteMainParams() {
  double tolerance = 0;
  ZorGetTolerance(&tolerance);
  ZPRM_Set(kTolerance, ZPRM_DOUBLE, tolerance);
  WriteAttributeSettings();
}

}  // extern "C"
