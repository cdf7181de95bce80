#pragma once
// The colour command of the 2D hot keys: default colours of new objects
// from the colour panel, and the picked objects recoloured with them.
#include "lib2d/detail.h"

void ColorObjectsCommand2D();
