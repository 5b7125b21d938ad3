#pragma once
// Growth that may run out of memory on a frame's path. Natively a failed
// allocation throws std::bad_alloc, which the encoders catch and turn into
// an error with the frame forgotten. Built without exceptions (the
// WebAssembly build) the same failure would end the program, so each growth
// asks first whether the heap has the room, and a refusal takes the same
// way out as the exception.
#include <cstddef>
#include <cstdint>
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

// The same for a string or vector of `capacity` elements of `size` bytes to
// hold `wanted`: a growth at least doubles the capacity, so that is what the
// heap is asked for.
inline bool roomToGrow(std::size_t capacity, std::size_t wanted, std::size_t size = 1) noexcept {
  if (wanted <= capacity) return true;
  const std::size_t elements = wanted > 2 * capacity ? wanted : 2 * capacity;
  return elements <= SIZE_MAX / size && roomFor(elements * size);
}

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
