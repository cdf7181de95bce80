// Settings of the shaded display kept with the model.
#include "model/model_services.h"
#include "model/obj3d.h"

using namespace zor::model;

namespace {
constexpr double kDefaultAccuracy = 0.1;
int g_shading = 0;
int g_option = 0;
double g_value = 0.0;
float g_param_block[16] = {10.0f};
}  // namespace

extern "C" {

int IsShadingOn() { return g_shading && !is_mode_2d() ? 1 : 0; }
void SetShadingOn(int on) { g_shading = on != 0; }
int GetShadeOption() { return g_option; }
void SetShadeOption(int option) { g_option = option; }
double GetShadeValue() { return g_value; }
void SetShadeValue(double value) { g_value = value; }

double GetShadeAccuracy() {
  double accuracy = kDefaultAccuracy;
  param_get_double("Sys/Shade/Accur", &accuracy);
  return accuracy;
}

float* GetShadeParamBlock() { return g_param_block; }

}  // extern "C"
