// Compiled as part of the modelling input family by the test
// core_modelling_families_upward_include_fails: the input must not see the
// fillets' headers, so this file must fail to compile.
#include "modelling/modelling_input.h"
#include "modelling/fillet_driver.h"
