#include "services/floating_point.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "services/bit_cast.h"
#include "services/values.h"

namespace kelto {
namespace {

const std::unique_ptr<FloatingPoint> kHardware = MakeFloatingPoint(FloatingPointKind::kHardware);
const std::unique_ptr<FloatingPoint> kSoftware = MakeFloatingPoint(FloatingPointKind::kSoftware);

// A result as bits, or the error it raised.
template <typename Operation>
std::variant<uint32_t, int32_t, uint16_t> Outcome(Operation operation) {
  try {
    const auto result = operation();
    if constexpr (std::is_same_v<decltype(result), const float>) {
      return BitCast<uint32_t>(result);
    } else {
      return result;
    }
  } catch (const RunError& error) {
    return error.id();
  }
}

// The renderer's use of the arithmetic, byte by byte: the value's bits taken lowest first
// by remainder, subtraction and halving, down to 0.
std::vector<uint32_t> BitsOfByte(const FloatingPoint& arithmetic, int byte) {
  std::vector<uint32_t> trace;
  float value = arithmetic.FromInteger(Int16(static_cast<int16_t>(byte)));
  for (int cell = 0; cell < 8; ++cell) {
    const int32_t bit = LongRemainder(arithmetic.ToLong(value), 2);
    value = arithmetic.Divide(
        arithmetic.Subtract(value, arithmetic.FromInteger(Int16(static_cast<int16_t>(bit)))), 2.0f);
    trace.push_back(static_cast<uint32_t>(bit));
    trace.push_back(BitCast<uint32_t>(value));
  }
  return trace;
}

TEST(FloatingPoint, SoftwareDrawsEveryByteAsTheProcessorDoes) {
  for (int byte = 0; byte <= 255; ++byte) {
    SCOPED_TRACE(byte);
    const std::vector<uint32_t> hardware = BitsOfByte(*kHardware, byte);
    EXPECT_EQ(BitsOfByte(*kSoftware, byte), hardware);
    EXPECT_EQ(hardware.back(), 0u);  // every value ends as 0
    for (int cell = 0; cell < 8; ++cell) {
      // Even entries of the trace are the bits, odd ones the values after halving; the shift
      // checks the bits without any floating point.
      EXPECT_EQ(hardware[static_cast<size_t>(2 * cell)], static_cast<uint32_t>((byte >> cell) & 1));
    }
  }
}

TEST(FloatingPoint, SoftwareConvertsEveryIntegerExactly) {
  for (int value = -32768; value <= 32767; ++value) {
    const Int16 integer(static_cast<int16_t>(value));
    ASSERT_EQ(BitCast<uint32_t>(kSoftware->FromInteger(integer)),
              BitCast<uint32_t>(kHardware->FromInteger(integer)))
        << value;
  }
}

// Random bit patterns, with extra weight on the edges: zeros, subnormals, infinities, NaN,
// and operands close together so that subtraction cancels.
uint32_t RandomOperand(std::mt19937& random) {
  constexpr uint32_t kEdges[] = {0x00000000, 0x80000000, 0x00000001, 0x007FFFFF, 0x00800000,
                                 0x7F7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x3F800000,
                                 0x4F000000, 0xCF000000, 0x4EFFFFFF, 0x3F000000, 0x3FC00000};
  const uint32_t pick = random();
  // One draw in eight is an edge. The low three bits are spent on that choice, so the index comes
  // from the bits above them.
  if (pick % 8 == 0) return kEdges[(pick >> 3) % std::size(kEdges)];
  return random();
}

TEST(FloatingPoint, SoftwareSubtractsDividesAndRoundsAsTheProcessorDoes) {
  std::mt19937 random(572);
  for (int i = 0; i < 200000; ++i) {
    const float a = BitCast<float>(RandomOperand(random));
    float b = BitCast<float>(RandomOperand(random));
    if (i % 4 == 0) b = std::nextafter(a, 0.0f);  // cancellation
    SCOPED_TRACE(testing::Message()
                 << std::hex << BitCast<uint32_t>(a) << " " << BitCast<uint32_t>(b));
    ASSERT_EQ(Outcome([&] { return kHardware->Subtract(a, b); }),
              Outcome([&] { return kSoftware->Subtract(a, b); }));
    ASSERT_EQ(Outcome([&] { return kHardware->Divide(a, b); }),
              Outcome([&] { return kSoftware->Divide(a, b); }));
    ASSERT_EQ(Outcome([&] { return kHardware->ToLong(a); }),
              Outcome([&] { return kSoftware->ToLong(a); }));
  }
}

TEST(FloatingPoint, ErrorsAreTheSameOnBothPaths) {
  for (const FloatingPoint* arithmetic : {kHardware.get(), kSoftware.get()}) {
    EXPECT_EQ(std::get<uint16_t>(Outcome([&] { return arithmetic->Divide(1.0f, 0.0f); })), 11);
    EXPECT_EQ(std::get<uint16_t>(Outcome([&] { return arithmetic->Divide(3e38f, 1e-3f); })), 6);
    // This is 2^31, one more than INT32_MAX, while -2^31 below just fits.
    EXPECT_EQ(std::get<uint16_t>(Outcome([&] { return arithmetic->ToLong(2147483648.0f); })), 6);
    EXPECT_EQ(std::get<int32_t>(Outcome([&] { return arithmetic->ToLong(-2147483648.0f); })),
              INT32_MIN);
    // Both values lie halfway: 2.5 goes to the even 2, -3.5 to the even -4.
    EXPECT_EQ(std::get<int32_t>(Outcome([&] { return arithmetic->ToLong(2.5f); })), 2);
    EXPECT_EQ(std::get<int32_t>(Outcome([&] { return arithmetic->ToLong(-3.5f); })), -4);
  }
}

TEST(FloatingPoint, TheProcessorPassesItsStartUpTest) {
  EXPECT_TRUE(HardwareFloatingPointPassesTest());
}

}  // namespace
}  // namespace kelto
