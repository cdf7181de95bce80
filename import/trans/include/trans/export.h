#pragma once
// Marks what libtrans.so exports: the functions the core reaches through
// its entry table, the host's registration call and the tests. The library
// builds with hidden visibility (zor_exports), so nothing without the mark
// leaves it; import/trans/exported_symbols.txt lists what does.
#define TRANS_API __attribute__((visibility("default")))
