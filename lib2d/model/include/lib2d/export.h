#pragma once
// Marks what libzor2d.so exports: the functions, classes and data that another
// library, a program, the host (through dlsym too) or a test calls. Give it
// to every such declaration. The library still exports everything; once
// its declarations carry the mark it builds with hidden visibility
// (zor_exports in its CMakeLists.txt) and leaves out whatever does not.
#define ZOR2D_API __attribute__((visibility("default")))
