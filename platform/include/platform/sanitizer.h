#pragma once
// ZOR_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whichever
// compiler made it (gcc says so with __SANITIZE_ADDRESS__, clang through
// __has_feature), else 0.
#if defined(__SANITIZE_ADDRESS__)
#define ZOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZOR_ADDRESS_SANITIZER
#define ZOR_ADDRESS_SANITIZER 0
#endif
