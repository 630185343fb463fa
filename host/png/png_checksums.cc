#include "host/png/png_checksums.h"

#include <algorithm>
#include <array>

namespace kelto {
namespace {

// The reflected polynomial of CRC-32, a byte at a time.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) c = kCrcTable[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(std::span<const uint8_t> bytes) {
  constexpr uint32_t kModulus = 65521;
  // Bytes are taken in groups, each place in a group summed on its own, so that the loop has
  // no chain from byte to byte and the compiler can spread it over wide registers. `later`
  // counts each byte once for every group after its own; with its place in its group that
  // gives how many times the running sum would have added it.
  constexpr size_t kGroup = 16;
  // Few enough groups that no place's sums overflow 32 bits.
  constexpr size_t kRun = 5552 / kGroup * kGroup;
  uint64_t a = 1, b = 0;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left >= kGroup) {
    const size_t groups = std::min(left, kRun) / kGroup;
    std::array<uint32_t, kGroup> sums{}, later{};
    for (size_t g = 0; g < groups; ++g, p += kGroup) {
      for (size_t k = 0; k < kGroup; ++k) {
        later[k] += sums[k];
        sums[k] += p[k];
      }
    }
    b += groups * kGroup * a;
    for (size_t k = 0; k < kGroup; ++k) {
      a += sums[k];
      b += uint64_t{kGroup} * later[k] + (kGroup - k) * uint64_t{sums[k]};
    }
    a %= kModulus;
    b %= kModulus;
    left -= groups * kGroup;
  }
  for (; left > 0; --left, ++p) {
    a += *p;
    b += a;
  }
  a %= kModulus;
  b %= kModulus;
  return static_cast<uint32_t>(b << 16 | a);
}

}  // namespace kelto
