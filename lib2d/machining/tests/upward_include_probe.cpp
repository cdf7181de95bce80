// Compiled as part of the toolpath files' family by the test
// lib2d_machining_families_upward_include_fails: the toolpath files must not
// see the lathe's headers, so this file must fail to compile.
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/lathe_commands.h"
