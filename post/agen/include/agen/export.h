#pragma once
// Marks what libagen.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. The
// library builds with hidden visibility (zor_exports), so nothing without
// the mark leaves it; post/agen/exported_symbols.txt lists what does.
#define AGEN_API __attribute__((visibility("default")))
