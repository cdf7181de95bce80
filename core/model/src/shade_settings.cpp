// Settings of the shaded display kept with the model.
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model_context.h"

using namespace zor::model;

namespace {
// Keeps the shading switch, option and value in the model context, and asks the parameter store
// for the accuracy on each call.
constexpr double kDefaultAccuracy = 0.1;
ShadeState& shade() { return model_context().shade; }
}  // namespace

extern "C" {

// The stored switch is left alone in 2D mode, so shading counts as on again afterwards.
int IsShadingOn() { return shade().shading && !is_mode_2d() ? 1 : 0; }
void SetShadingOn(int on) { shade().shading = on != 0; }
int GetShadeOption() { return shade().option; }
void SetShadeOption(int option) { shade().option = option; }
double GetShadeValue() { return shade().value; }
void SetShadeValue(double value) { shade().value = value; }

double GetShadeAccuracy() {
  double accuracy = kDefaultAccuracy;
  param_get_double("Sys/Shade/Accur", &accuracy);
  return accuracy;
}

float* GetShadeParamBlock() { return shade().param_block; }

}  // extern "C"
