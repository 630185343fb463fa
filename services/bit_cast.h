// The bits of one value as another type of the same size: std::bit_cast, which the C++ library
// of the WebAssembly tool chain lacks; the compilers have it built in.
#pragma once

namespace kelto {

template <typename To, typename From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

}  // namespace kelto
