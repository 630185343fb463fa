// The two checksums a PNG file carries: CRC-32 at the end of each chunk, Adler-32 at the end
// of the compressed rows.
#pragma once

#include <cstdint>
#include <span>

namespace kelto {

uint32_t Crc32(std::span<const uint8_t> bytes);
uint32_t Adler32(std::span<const uint8_t> bytes);

}  // namespace kelto
