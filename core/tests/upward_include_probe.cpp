// Compiled as part of the model layer by the test
// core_layers_upward_include_fails: the model must not see the shell's
// headers, so this file must fail to compile.
#include "model/obj3d.h"
#include "shell/toolbar.h"
