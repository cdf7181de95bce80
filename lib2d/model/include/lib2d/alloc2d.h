#pragma once
// Allocation of the 2D model's records. Every record and text goes through
// here, so that the number of live blocks can be read (tests check that
// freeing a detail returns every block) and tests can make one fail
// through plat::fault.
#include <cstddef>
#include <cstdint>
#include "lib2d/export.h"

// Zero-filled block, or null after the hook on_alloc_failure.
void* alloc2d(size_t size);
ZOR2D_API void free2d(void* p);
// Copy of a text (length bytes and a terminator), or null.
char* dup_text2d(const char* text, size_t length);

template <class T>
T* alloc_record2d() {
  return static_cast<T*>(alloc2d(sizeof(T)));
}

// Blocks allocated and not yet freed.
int64_t live_blocks2d();
