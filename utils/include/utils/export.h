#pragma once
// Marks what libutils.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. The
// library builds with hidden visibility (zor_exports), so nothing without
// the mark leaves it; utils/exported_symbols.txt lists what does.
#define UTILS_API __attribute__((visibility("default")))
