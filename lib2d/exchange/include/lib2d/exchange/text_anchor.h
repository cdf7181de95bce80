#pragma once
// The anchor of a text (where its first character starts) and the box of
// a picked-object list, shared by the drawing exports and the text output.
// The box is the selection's (the view's), so that the drafting commands
// below this layer measure selections the same way.

#include "lib2d/select2d.h"
#include "lib2d/text_anchor2d.h"
