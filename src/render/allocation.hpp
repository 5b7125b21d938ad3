#pragma once
// Growth that may run out of memory on a frame's path. Natively a failed
// allocation throws std::bad_alloc, which the encoders catch and turn into
// an error with the frame forgotten. Built without exceptions (the
// WebAssembly build) the same failure would end the program, so each growth
// asks first whether the heap has the room, and a refusal takes the same
// way out as the exception.
#include <cstddef>
#include <new>

namespace celldelta::allocation {

#if defined(__cpp_exceptions)
inline constexpr bool kExceptions = true;
#else
inline constexpr bool kExceptions = false;
#endif

// Whether `bytes` can be allocated now, beside everything held. Asked
// without exceptions only: with them the allocation itself answers. The
// heap has one thread, so what was free a moment ago still is.
bool roomFor(std::size_t bytes) noexcept;

// Runs body(), a value of fallback() when body throws std::bad_alloc.
template <class Body, class Fallback>
auto catchingOutOfMemory(Body&& body, Fallback&& fallback) -> decltype(body()) {
#if defined(__cpp_exceptions)
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fallback();
  }
#else
  (void)fallback;
  return body();
#endif
}

}  // namespace celldelta::allocation
