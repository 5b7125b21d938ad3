#include "render/allocation.hpp"

#include <cstdint>
#include <cstdlib>

namespace celldelta::allocation {

bool roomFor(std::size_t bytes) noexcept {
  if constexpr (kExceptions) return true;
  // What the allocator adds to a block and the string's terminator; a probe
  // of the size asked for, given back at once, leaves the room it found.
  constexpr std::size_t kOverhead = 64;
  if (bytes > SIZE_MAX - kOverhead) return false;
  // Called through pointers it cannot see through, so that the compiler
  // keeps the pair: it may drop a malloc whose block nothing uses, and
  // answer yes without asking.
  static void* (*volatile allocate)(std::size_t) = std::malloc;
  static void (*volatile release)(void*) = std::free;
  void* probe = allocate(bytes + kOverhead);
  if (probe == nullptr) return false;
  release(probe);
  return true;
}

}  // namespace celldelta::allocation
