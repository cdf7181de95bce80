// Compiled as part of the model layer by the test
// lib2d_layers_upward_include_fails: the model must not see the view's
// headers, so this file must fail to compile.
#include "lib2d/detail.h"
#include "lib2d/view2d.h"
