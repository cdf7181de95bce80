// Compiled as part of the records stage by the test
// contour_stages_upward_include_fails: the records must not see the set
// combination's headers, so this file must fail to compile.
#include "contour/records.h"
#include "contour/combine.h"
