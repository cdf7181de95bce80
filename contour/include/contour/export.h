#pragma once
// Marks what libcontour.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. The
// library builds with hidden visibility (zor_exports), so nothing without
// the mark leaves it; contour/exported_symbols.txt lists what does.
#define CONTOUR_API __attribute__((visibility("default")))
