// The signed 16-bit integer of the viewer's arithmetic. Every addition, subtraction, increment
// and multiplication is tested, and a result outside -32768..32767 raises error 6 "Overflow"
// at once; the regular end of a viewing rests on this rule.
#pragma once

#include <compare>
#include <cstdint>

#include "services/run_error.h"

namespace kelto {

class Int16 {
 public:
  constexpr Int16() = default;
  constexpr Int16(int16_t value) : value_(value) {}
  // Literals are checked where they are written, so that no out-of-range constant can slip in.
  consteval Int16(int literal) : value_(static_cast<int16_t>(literal)) {
    if (literal < -32768 || literal > 32767) throw "Int16 literal out of range";
  }

  // A 32-bit value into 16 bits, as the conversion of a long result does: error 6 when it
  // does not fit.
  static constexpr Int16 FromLong(int32_t value) {
    if (value < -32768 || value > 32767) throw RunError::Overflow();
    return Int16(static_cast<int16_t>(value));
  }

  constexpr int16_t value() const { return value_; }
  constexpr int32_t ToLong() const { return value_; }
  // The low and high bytes, as services that test "a non-zero high byte" see them.
  constexpr uint8_t low_byte() const { return static_cast<uint8_t>(value_ & 0xFF); }
  constexpr uint8_t high_byte() const { return static_cast<uint8_t>((value_ >> 8) & 0xFF); }

  friend constexpr Int16 operator+(Int16 a, Int16 b) { return Checked(a.value_ + b.value_); }
  friend constexpr Int16 operator-(Int16 a, Int16 b) { return Checked(a.value_ - b.value_); }
  friend constexpr Int16 operator*(Int16 a, Int16 b) { return Checked(a.value_ * b.value_); }
  constexpr Int16 operator-() const { return Checked(-value_); }
  constexpr Int16& operator+=(Int16 other) { return *this = *this + other; }
  constexpr Int16& operator-=(Int16 other) { return *this = *this - other; }
  constexpr Int16& operator++() { return *this += 1; }

  friend constexpr bool operator==(Int16, Int16) = default;
  friend constexpr auto operator<=>(Int16, Int16) = default;

 private:
  static constexpr Int16 Checked(int32_t exact) { return FromLong(exact); }

  int16_t value_ = 0;
};

}  // namespace kelto
