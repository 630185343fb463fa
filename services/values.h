// The value operations of the viewer's own statements: counted strings, the string functions,
// bounded arrays and the 32-bit remainder. Their failures are the numbered errors 5, 9 and 11.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/int16.h"
#include "services/run_error.h"

namespace kelto {

// A counted string of 8-bit characters: a length and the characters, no terminator, so any
// byte (code 0 included) is a character.
using CountedString = std::string;

inline uint8_t CodeAt(const CountedString& text, size_t index) {
  return static_cast<uint8_t>(text[index]);
}

// String of copies: count copies of the code's low 8 bits; a negative count is error 5.
inline CountedString StringOfCopies(Int16 count, Int16 code) {
  if (count < 0) Raise(ErrorNumber::kIllegalFunctionCall);
  return CountedString(static_cast<size_t>(count.value()), static_cast<char>(code.low_byte()));
}

// Substring from a 1-based start: a negative length or a start below 1 is error 5; a start past
// the end gives the empty string; the length is cut to what is left.
inline CountedString Substring(const CountedString& text, Int16 start, Int16 length) {
  if (length < 0 || start < 1) Raise(ErrorNumber::kIllegalFunctionCall);
  const size_t first = static_cast<size_t>(start.value()) - 1;
  if (first >= text.size()) return {};
  return text.substr(first, static_cast<size_t>(length.value()));
}

// Code of the first character, 0..255; the empty string is error 5.
inline Int16 CodeOfFirst(const CountedString& text) {
  if (text.empty()) Raise(ErrorNumber::kIllegalFunctionCall);
  return Int16(static_cast<int16_t>(CodeAt(text, 0)));
}

// The code of the one character at a 1-based position, CodeOfFirst(Substring(text, start, 1))
// without the string between: a start below 1 or past the end is error 5.
inline Int16 CodeAtPosition(const CountedString& text, Int16 start) {
  if (start < 1 || static_cast<size_t>(start.value()) > text.size()) {
    Raise(ErrorNumber::kIllegalFunctionCall);
  }
  return Int16(static_cast<int16_t>(CodeAt(text, static_cast<size_t>(start.value()) - 1)));
}

// The remainder of a 32-bit division, with the sign of the dividend; a zero divisor is
// error 11.
inline int32_t LongRemainder(int32_t dividend, int32_t divisor) {
  if (divisor == 0) Raise(ErrorNumber::kDivisionByZero);
  if (divisor == -1) return 0;  // INT32_MIN % -1 traps on the host; the remainder is 0
  return dividend % divisor;
}

// An array with indices 0..Size-1 whose element access tests the index (error 9).
template <typename T, size_t Size>
class BoundedArray {
 public:
  static_assert(Size <= 32768, "indices are signed 16-bit");

  T& operator[](Int16 index) { return elements_[Checked(index)]; }
  const T& operator[](Int16 index) const { return elements_[Checked(index)]; }
  static constexpr size_t size() { return Size; }

 private:
  static size_t Checked(Int16 index) {
    if (index < 0 || static_cast<size_t>(index.value()) >= Size) {
      Raise(ErrorNumber::kSubscriptOutOfRange);
    }
    return static_cast<size_t>(index.value());
  }

  std::array<T, Size> elements_{};
};

}  // namespace kelto
