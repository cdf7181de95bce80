#pragma once
// Marks what libzsl.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. The
// library builds with hidden visibility (zor_exports), so nothing without
// the mark leaves it; macro/zsl/exported_symbols.txt lists what does.
#define ZSL_API __attribute__((visibility("default")))
