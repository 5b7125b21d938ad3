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
  void* probe = std::malloc(bytes + kOverhead);
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}

}  // namespace celldelta::allocation
