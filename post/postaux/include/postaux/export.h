#pragma once
// Marks what libpostaux.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. The
// library builds with hidden visibility (zor_exports), so nothing without
// the mark leaves it; post/postaux/exported_symbols.txt lists what does.
#define POSTAUX_API __attribute__((visibility("default")))
