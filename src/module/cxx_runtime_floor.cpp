// The prebuilt module must load with the C++ runtime of older distributions
// (see the symbol check in the package tests). Since GCC 11, every standard
// container's allocation refers to std::__throw_bad_array_new_length, which
// only newer runtimes (GLIBCXX_3.4.29) export. Defining it here binds those
// references inside the module, so no container forces a newer runtime; it
// throws what the runtime's own would, a type older runtimes have had for years.
#include <new>

namespace std {
[[noreturn]] void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
}  // namespace std
