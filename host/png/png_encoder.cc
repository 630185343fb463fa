/*
 * Turns a picture of colour numbers into the bytes of a PNG file, held in a string. PngOf marks
 * the rows equal to the one above, gathers the numbers in use, takes the bit depth from how many
 * there are, packs and deflates the rows, and then appends the chunks in file order. The marks
 * come first because both the gathering and the packing skip marked rows. The marks, the packed
 * rows and zlib's state belong to one object per thread, which the next call on that thread
 * overwrites; the returned string holds its own bytes.
 */
#include "host/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/png/row_deflate.h"

namespace kelto {
namespace {

void AppendBigEndian(uint32_t value, std::string& out) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

// The length counts the data alone, but the checksum covers the type as well, so `start` is taken
// after the length has gone out. The checksum is worked out in full before its own four bytes are
// appended, which may move the string's memory.
void AppendChunk(std::string_view type, std::string_view data, std::string& out) {
  AppendBigEndian(static_cast<uint32_t>(data.size()), out);
  const size_t start = out.size();
  out += type;
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  AppendBigEndian(static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))),
                  out);
}

// The picture's colours as its palette: the clear one first, so that the transparency chunk
// is one byte, then the others by number.
struct PngPalette {
  // From a colour number to the value written for its pixels; numbers not in use stay 0.
  std::array<uint8_t, 256> index_of{};
  // The other way round: the colour number at each place of the palette.
  std::vector<uint8_t> numbers;
  bool has_clear = false;
};

// Which rows repeat the row above: a picture of the screen repeats most rows, and each is then
// looked at once.
void FindRepeatedRows(const PalettePicture& picture, std::vector<uint8_t>& repeats) {
  const size_t width = static_cast<size_t>(picture.width);
  repeats.assign(static_cast<size_t>(picture.height), 0);
  // The first row has nothing above it and stays unmarked, which PackRows relies on when it copies
  // a marked row from the one before.
  for (size_t y = 1; y < repeats.size(); ++y) {
    const uint8_t* row = picture.pixels.data() + y * width;
    repeats[y] = std::memcmp(row, row - width, width) == 0;
  }
}

PngPalette PaletteOf(const PalettePicture& picture, const std::vector<uint8_t>& repeats) {
  std::array<bool, 256> used{};
  const size_t width = static_cast<size_t>(picture.width);
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    // A marked row holds no number that the row above has not already given.
    if (repeats[y]) continue;
    const uint8_t* row = picture.pixels.data() + y * width;
    for (size_t x = 0; x < width; ++x) used[row[x]] = true;
  }
  PngPalette palette;
  if (picture.clear >= 0 && picture.clear < 256 && used[static_cast<size_t>(picture.clear)]) {
    palette.has_clear = true;
    palette.index_of[static_cast<size_t>(picture.clear)] = 0;
    palette.numbers.push_back(static_cast<uint8_t>(picture.clear));
    // Taken out here so that the loop below neither gives it a second place nor asks for its
    // colour: a clear number may lie beyond the table.
    used[static_cast<size_t>(picture.clear)] = false;
  }
  // The rest go in rising order: with 3, 5 and 16 in use and 16 clear, 16 becomes 0, 3 becomes 1
  // and 5 becomes 2.
  for (size_t number = 0; number < used.size(); ++number) {
    if (!used[number]) continue;
    if (number >= picture.colours.size()) throw std::runtime_error("a pixel has no colour");
    palette.index_of[number] = static_cast<uint8_t>(palette.numbers.size());
    palette.numbers.push_back(static_cast<uint8_t>(number));
  }
  if (palette.numbers.empty()) palette.numbers.push_back(0);
  return palette;
}

// Where every colour is a grey that `depth` bits say exactly (black and white, or the text
// screen's greys), the picture is written as greys: the same pixels without a palette chunk.
bool WrittenAsGreys(const PalettePicture& picture, PngPalette& palette, int depth) {
  // The transparency chunk is written only along with the palette, so a picture with a clear
  // number keeps its palette.
  if (palette.has_clear || depth > 8) return false;
  // The distance between neighbouring greys: 255, 85, 17 or 1 for 1, 2, 4 or 8 bits. At 2 bits a
  // grey of 170 is written as 2, while one of 100 is no multiple of 85 and keeps the palette.
  const int step = 255 / ((1 << depth) - 1);
  std::array<uint8_t, 256> grey_of{};
  for (const uint8_t number : palette.numbers) {
    const Rgb colour = number < picture.colours.size() ? picture.colours[number] : Rgb{};
    if (colour.red != colour.green || colour.green != colour.blue || colour.red % step != 0) {
      return false;
    }
    grey_of[number] = static_cast<uint8_t>(colour.red / step);
  }
  // Changed only once every colour has passed, so that a refusal leaves the palette's own
  // numbering whole.
  for (const uint8_t number : palette.numbers) palette.index_of[number] = grey_of[number];
  return true;
}

// The picture's rows and zlib's state, kept from one picture to the next: they would otherwise
// be taken from the system and given back at every page.
class PictureDeflater {
 public:
  static PictureDeflater& OfThisThread() {
    thread_local PictureDeflater deflater;
    return deflater;
  }
  ~PictureDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  std::vector<Bytef>& rows() { return rows_; }
  std::vector<uint8_t>& repeats() { return repeats_; }

  // The rows (of `row_bytes` each) as a zlib stream, until the next call.
  std::string_view Deflate(PngCompression compression, size_t row_bytes) {
    if (compression == PngCompression::kScreen) {
      screen_stream_ = DeflateRows(rows_, row_bytes);
      return screen_stream_;
    }
    // zlib's state is set up at the first picture that needs it; later ones only reset it, which
    // keeps its memory and its level.
    if (!ready_) {
      if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) Fail();
      ready_ = true;
    } else if (deflateReset(&stream_) != Z_OK) {
      Fail();
    }
    // With room for the bound, a single call with Z_FINISH can end the stream. The buffer only
    // grows, so the length of the result comes from `total_out` and not from its size.
    const uLong bound = deflateBound(&stream_, static_cast<uLong>(rows_.size()));
    if (out_.size() < bound) out_.resize(bound);
    stream_.next_in = rows_.data();
    stream_.avail_in = static_cast<uInt>(rows_.size());
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) Fail();
    return {reinterpret_cast<const char*>(out_.data()), static_cast<size_t>(stream_.total_out)};
  }

 private:
  [[noreturn]] static void Fail() { throw std::runtime_error("the picture cannot be compressed"); }

  z_stream stream_{};
  bool ready_ = false;
  std::vector<Bytef> rows_;
  std::vector<uint8_t> repeats_;
  std::vector<Bytef> out_;
  std::string screen_stream_;
};

int DepthFor(size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// Each row behind its filter byte (0: none), `kDepth` bits a pixel, the left pixel in the
// highest bits of its byte.
template <int kDepth>
void PackRows(const PalettePicture& picture, const std::vector<uint8_t>& repeats,
              const std::array<uint8_t, 256>& index_of, size_t row_bytes, Bytef* rows) {
  constexpr size_t kPerByte = 8 / kDepth;
  const size_t width = static_cast<size_t>(picture.width);
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y) {
    Bytef* out = rows + y * row_bytes;
    const uint8_t* in = picture.pixels.data() + y * width;
    if (repeats[y]) {
      // Rows are packed from the top, so the row above is already complete, filter byte included.
      std::memcpy(out, out - row_bytes, row_bytes);
      continue;
    }
    *out++ = 0;
    size_t x = 0;
    for (; x + kPerByte <= width; x += kPerByte) {
      unsigned byte = 0;
      // At 2 bits, the values 1, 0, 2 and 3 become 01 00 10 11, which is 0x4B.
      for (size_t k = 0; k < kPerByte; ++k) byte = (byte << kDepth) | index_of[in[x + k]];
      *out++ = static_cast<Bytef>(byte);
    }
    if (x < width) {
      unsigned byte = 0;
      // The last byte of a row that does not fill it is padded with zeros on the right: 9 pixels
      // at 1 bit leave one pixel in the highest bit and seven zeros.
      for (size_t k = 0; k < kPerByte; ++k) {
        byte = (byte << kDepth) | (x + k < width ? index_of[in[x + k]] : 0u);
      }
      *out = static_cast<Bytef>(byte);
    }
  }
}

void AppendPalette(const PalettePicture& picture, const PngPalette& palette, std::string& png) {
  std::string colours;
  for (const uint8_t number : palette.numbers) {
    // Black stands in only for a clear number without a colour, since PaletteOf has refused any
    // other.
    const Rgb colour = number < picture.colours.size() ? picture.colours[number] : Rgb{};
    colours += static_cast<char>(colour.red);
    colours += static_cast<char>(colour.green);
    colours += static_cast<char>(colour.blue);
  }
  AppendChunk("PLTE", colours, png);
  if (palette.has_clear) AppendChunk("tRNS", std::string(1, '\0'), png);
}

}  // namespace

std::string PngOf(const PalettePicture& picture, PngCompression compression) {
  // Dividing avoids a product of width and height that could overflow: 5 pixels for 3 by 2 give 5
  // / 3 = 1, less than 2, and are refused.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() / static_cast<size_t>(picture.width) <
          static_cast<size_t>(picture.height)) {
    throw std::runtime_error("the picture has no pixels or too few");
  }
  PictureDeflater& deflater = PictureDeflater::OfThisThread();
  FindRepeatedRows(picture, deflater.repeats());
  const std::vector<uint8_t>& repeats = deflater.repeats();
  PngPalette palette = PaletteOf(picture, repeats);
  const int depth = DepthFor(palette.numbers.size());
  const bool greys = WrittenAsGreys(picture, palette, depth);
  const size_t width = static_cast<size_t>(picture.width);
  // The filter byte, then the bits rounded up to whole bytes: 77 pixels at 2 bits are 154 bits, so
  // 20 bytes and 21 in all.
  const size_t row_bytes = 1 + (width * static_cast<size_t>(depth) + 7) / 8;
  std::vector<Bytef>& rows = deflater.rows();
  rows.resize(row_bytes * static_cast<size_t>(picture.height));  // each byte is written below
  switch (depth) {
    case 1:
      PackRows<1>(picture, repeats, palette.index_of, row_bytes, rows.data());
      break;
    case 2:
      PackRows<2>(picture, repeats, palette.index_of, row_bytes, rows.data());
      break;
    case 4:
      PackRows<4>(picture, repeats, palette.index_of, row_bytes, rows.data());
      break;
    default:
      PackRows<8>(picture, repeats, palette.index_of, row_bytes, rows.data());
  }
  // A view into the deflater's own memory, to be copied into the file before anything else is
  // deflated on this thread.
  const std::string_view packed = deflater.Deflate(compression, row_bytes);

  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  AppendBigEndian(static_cast<uint32_t>(picture.width), header);
  AppendBigEndian(static_cast<uint32_t>(picture.height), header);
  header += static_cast<char>(depth);
  header += static_cast<char>(greys ? 0 : 3);  // greys, or a palette
  header += std::string(3, '\0');              // the standard methods, no interlace
  // The format fixes this order: the header first, a palette before the pixel data, the end last.
  AppendChunk("IHDR", header, png);
  if (!greys) AppendPalette(picture, palette, png);
  AppendChunk("IDAT", packed, png);
  AppendChunk("IEND", "", png);
  return png;
}

}  // namespace kelto
