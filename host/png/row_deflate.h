// The rows of a PNG picture (each behind its filter byte) as a zlib stream, deflated for
// pictures of the screen: a few flat colours, each row of a bit cell repeated, the same few
// byte patterns everywhere. The copies are found once; runs as long as a copy can be (rows
// repeated, blank areas) are taken as they come, and the stretches between them are parsed for
// the fewest bits at the prices of the codes that a quick parse of the same copies gives, into
// one block of Huffman codes made for this picture. Smaller than a general deflater's default
// setting for these pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelto {

// `rows` holds whole rows of `row_bytes` each (at least 1); rows longer than the 32 KiB window
// are deflated without copies from the row above.
std::string DeflateRows(std::span<const uint8_t> rows, size_t row_bytes);

}  // namespace kelto
