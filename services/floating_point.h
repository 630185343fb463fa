// Single-precision arithmetic of the viewer's cell values, done either by the processor or in
// software. Startup picks one (the NO87 setting forces software); both give the same results,
// bit for bit, because both round to nearest-even in IEEE 754 binary32.
#pragma once

#include <cstdint>
#include <memory>

#include "services/int16.h"

namespace kelto {

class FloatingPoint {
 public:
  virtual ~FloatingPoint() = default;

  // Integer to single: exact for every 16-bit value.
  virtual float FromInteger(Int16 value) const = 0;
  // Single to 32-bit integer, rounded to nearest-even; a value that does not fit (or NaN) is
  // error 6 "Overflow".
  virtual int32_t ToLong(float value) const = 0;
  // A result that overflows to infinity from finite operands is error 6 "Overflow".
  virtual float Subtract(float minuend, float subtrahend) const = 0;
  // A zero divisor is error 11 "Division by zero"; an infinite result is error 6.
  virtual float Divide(float dividend, float divisor) const = 0;
};

enum class FloatingPointKind { kHardware, kSoftware };

std::unique_ptr<FloatingPoint> MakeFloatingPoint(FloatingPointKind kind);

// The start-up test of the processor's arithmetic: a few operations whose exact results are
// known. A processor that fails it cannot be used.
bool HardwareFloatingPointPassesTest();

}  // namespace kelto
