// A failed property in a fuzz target: say which, then abort so that libFuzzer
// records the input as a crash.
#pragma once
#include <cstdio>
#include <cstdlib>

#define VK_FUZZ_CHECK(condition)                                                       \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
