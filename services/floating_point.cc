#include "services/floating_point.h"

#include <bit>
#include <cmath>

#include "services/bit_cast.h"

namespace kelto {
namespace {

// IEEE 754 binary32 layout: sign (1 bit), biased exponent (8 bits), fraction (23 bits).
constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kExponentMask = 0x7F800000u;
constexpr uint32_t kFractionMask = 0x007FFFFFu;
constexpr uint32_t kHiddenBit = 0x00800000u;
constexpr uint32_t kQuietBit = 0x00400000u;
constexpr uint32_t kInfinity = 0x7F800000u;
constexpr uint32_t kDefaultNaN = 0xFFC00000u;  // what the processor returns for invalid operations

bool IsNaN(uint32_t bits) {
  return (bits & ~kSignBit) > kInfinity;
}
bool IsInfinite(uint32_t bits) {
  return (bits & ~kSignBit) == kInfinity;
}
bool IsZero(uint32_t bits) {
  return (bits & ~kSignBit) == 0;
}

// A finite non-zero number as significand × 2^exponent.
struct Unpacked {
  bool negative;
  int exponent;
  uint64_t significand;
};

Unpacked Unpack(uint32_t bits) {
  const int biased = static_cast<int>((bits & kExponentMask) >> 23);
  const uint32_t fraction = bits & kFractionMask;
  if (biased == 0) return {(bits & kSignBit) != 0, -149, fraction};
  return {(bits & kSignBit) != 0, biased - 150, fraction | kHiddenBit};
}

uint64_t ShiftRightSticky(uint64_t value, int shift) {
  if (shift <= 0) return value;
  if (shift >= 64) return value != 0;
  return (value >> shift) | ((value << (64 - shift)) != 0);
}

// Rounds significand × 2^exponent to the nearest binary32, ties to even. Overflow gives
// infinity; the caller decides whether that is an error.
uint32_t Pack(bool negative, int exponent, uint64_t significand) {
  const uint32_t sign = negative ? kSignBit : 0;
  if (significand == 0) return sign;
  const int leading_zeros = std::countl_zero(significand);
  significand <<= leading_zeros;
  exponent -= leading_zeros;
  // Now bit 63 is the leading bit, worth 2^(exponent + 63).
  int biased = exponent + 63 + 127;
  if (biased <= 0) {
    significand = ShiftRightSticky(significand, 1 - biased);
    biased = 0;
  }
  uint64_t kept = significand >> 40;  // 24 bits: the hidden bit and the fraction
  const uint64_t rest = significand & ((uint64_t{1} << 40) - 1);
  const uint64_t half = uint64_t{1} << 39;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  if (biased == 0) return sign | static_cast<uint32_t>(kept);  // a carry makes it normal itself
  if (kept == (uint64_t{1} << 24)) {
    kept >>= 1;
    ++biased;
  }
  if (biased >= 255) return sign | kInfinity;
  return sign | (static_cast<uint32_t>(biased) << 23) |
         (static_cast<uint32_t>(kept) & kFractionMask);
}

float FromBits(uint32_t bits) {
  return BitCast<float>(bits);
}
uint32_t ToBits(float value) {
  return BitCast<uint32_t>(value);
}

uint32_t SoftAdd(uint32_t a, uint32_t b) {
  if (IsNaN(a)) return a | kQuietBit;
  if (IsNaN(b)) return b | kQuietBit;
  if (IsInfinite(a) || IsInfinite(b)) {
    if (IsInfinite(a) && IsInfinite(b) && ((a ^ b) & kSignBit) != 0) return kDefaultNaN;
    return IsInfinite(a) ? a : b;
  }
  if (IsZero(a) && IsZero(b)) return a & b;  // -0 only when both are -0
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  // 38 guard bits below the 24-bit significands, with a sticky bit for what is shifted out.
  constexpr int kGuard = 38;
  x.significand <<= kGuard;
  y.significand <<= kGuard;
  x.exponent -= kGuard;
  y.exponent -= kGuard;
  if (x.exponent < y.exponent) std::swap(x, y);
  y.significand = ShiftRightSticky(y.significand, x.exponent - y.exponent);
  if (x.negative == y.negative) return Pack(x.negative, x.exponent, x.significand + y.significand);
  if (x.significand == y.significand)
    return 0;  // an exact zero is positive when rounding to nearest
  if (x.significand > y.significand) {
    return Pack(x.negative, x.exponent, x.significand - y.significand);
  }
  return Pack(y.negative, x.exponent, y.significand - x.significand);
}

uint32_t SoftDivide(uint32_t a, uint32_t b) {
  const bool negative = ((a ^ b) & kSignBit) != 0;
  const uint32_t sign = negative ? kSignBit : 0;
  if (IsNaN(a)) return a | kQuietBit;
  if (IsNaN(b)) return b | kQuietBit;
  if (IsInfinite(a)) return IsInfinite(b) ? kDefaultNaN : sign | kInfinity;
  if (IsInfinite(b)) return sign;
  if (IsZero(a)) return IsZero(b) ? kDefaultNaN : sign;
  if (IsZero(b)) return sign | kInfinity;
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  // Normalise both to 24 significant bits so that the quotient keeps at least 40 bits.
  const int x_shift = std::countl_zero(x.significand) - 40;
  const int y_shift = std::countl_zero(y.significand) - 40;
  x.significand <<= x_shift;
  y.significand <<= y_shift;
  const uint64_t numerator = x.significand << 40;
  uint64_t quotient = numerator / y.significand;
  if (numerator % y.significand != 0) quotient |= 1;
  return Pack(negative, (x.exponent - x_shift) - (y.exponent - y_shift) - 40, quotient);
}

int32_t SoftToLong(uint32_t bits) {
  if (IsNaN(bits) || IsInfinite(bits)) throw RunError::Overflow();
  if (IsZero(bits)) return 0;
  const Unpacked x = Unpack(bits);
  uint64_t magnitude;
  if (x.exponent >= 0) {
    if (x.exponent > 8) throw RunError::Overflow();  // 2^24 × 2^8 is past every 32-bit value
    magnitude = x.significand << x.exponent;
  } else if (x.exponent < -40) {
    magnitude = 0;  // below one half
  } else {
    const int shift = -x.exponent;
    magnitude = x.significand >> shift;
    const uint64_t rest = x.significand & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
  }
  const uint64_t limit = x.negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) throw RunError::Overflow();
  return x.negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
}

// Shared by both paths: the error the run time raises for a result that left the finite range.
float CheckedResult(float result, float left, float right) {
  if (std::isinf(result) && std::isfinite(left) && std::isfinite(right)) {
    throw RunError::Overflow();
  }
  return result;
}

// Nearest, ties to even, in the default rounding mode: below 2^23, adding and taking away 2^23
// (with the value's sign) leaves the value rounded, as the processor rounds every sum; from
// 2^23 on every single is a whole number already. The result of std::nearbyint, without the
// library call, which saves and restores the floating-point state on every use.
float RoundToNearestEven(float value) {
  constexpr float kTwoTo23 = 8388608.0f;
  if (!(std::fabs(value) < kTwoTo23)) return value;
  const float shift = std::copysign(kTwoTo23, value);
  return std::copysign((value + shift) - shift, value);
}

class HardwareFloatingPoint final : public FloatingPoint {
 public:
  float FromInteger(Int16 value) const override { return static_cast<float>(value.value()); }
  int32_t ToLong(float value) const override {
    if (!std::isfinite(value)) throw RunError::Overflow();
    const float rounded = RoundToNearestEven(value);
    if (rounded < -2147483648.0f || rounded >= 2147483648.0f) throw RunError::Overflow();
    return static_cast<int32_t>(rounded);
  }
  float Subtract(float minuend, float subtrahend) const override {
    return CheckedResult(minuend - subtrahend, minuend, subtrahend);
  }
  float Divide(float dividend, float divisor) const override {
    if (divisor == 0.0f) Raise(ErrorNumber::kDivisionByZero);
    // Halving, the renderer's one division, as a product with one half: the same correctly
    // rounded result in a fraction of a division's time.
    if (divisor == 2.0f) return CheckedResult(dividend * 0.5f, dividend, divisor);
    return CheckedResult(dividend / divisor, dividend, divisor);
  }
};

class SoftwareFloatingPoint final : public FloatingPoint {
 public:
  float FromInteger(Int16 value) const override {
    const int32_t v = value.value();
    return FromBits(Pack(v < 0, 0, static_cast<uint64_t>(v < 0 ? -v : v)));
  }
  int32_t ToLong(float value) const override { return SoftToLong(ToBits(value)); }
  float Subtract(float minuend, float subtrahend) const override {
    // A NaN comes back as it was given, quieted: its sign is not the subtraction's to turn.
    const uint32_t negated =
        IsNaN(ToBits(subtrahend)) ? ToBits(subtrahend) : ToBits(subtrahend) ^ kSignBit;
    const float result = FromBits(SoftAdd(ToBits(minuend), negated));
    return CheckedResult(result, minuend, subtrahend);
  }
  float Divide(float dividend, float divisor) const override {
    if (IsZero(ToBits(divisor))) Raise(ErrorNumber::kDivisionByZero);
    return CheckedResult(FromBits(SoftDivide(ToBits(dividend), ToBits(divisor))), dividend,
                         divisor);
  }
};

}  // namespace

std::unique_ptr<FloatingPoint> MakeFloatingPoint(FloatingPointKind kind) {
  if (kind == FloatingPointKind::kSoftware) return std::make_unique<SoftwareFloatingPoint>();
  return std::make_unique<HardwareFloatingPoint>();
}

bool HardwareFloatingPointPassesTest() {
  // volatile keeps the compiler from folding the operations away.
  volatile float three = 3.0f;
  volatile float seven = 7.0f;
  volatile float two_and_a_half = 2.5f;
  const float quotient = seven / three;
  const float difference = seven - three;
  return ToBits(quotient) == 0x40155555u && difference == 4.0f &&
         RoundToNearestEven(two_and_a_half) == 2.0f;
}

}  // namespace kelto
