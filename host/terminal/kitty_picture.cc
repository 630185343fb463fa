/*
 * Turns a picture into terminal commands in two steps: the colour numbers become a PNG, then the
 * PNG becomes Base64 text, cut into pieces that each travel in an escape sequence of their own.
 * The first command carries the keys that say what to show and where; the later ones carry only
 * the flag that tells whether more follows. Deleting is a single command without data, which finds
 * the image by the id it was shown under.
 */
#include "host/terminal/kitty_picture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/png/png_encoder.h"

namespace kelto {
namespace {

// Base64 text sent in one command at most, as the protocol asks.
constexpr size_t kChunk = 4096;

// Three bytes make four digits, and '=' fills the last four when one or two bytes are left: the
// single byte 0x4D gives the values 19 and 16, so "TQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // Without the casts a signed char of 0x80 or more would set all the bits above its own and
    // spoil the digits before it.
    const uint32_t group = (uint32_t{static_cast<uint8_t>(bytes[at])} << 16) |
                           (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8) |
                           static_cast<uint8_t>(bytes[at + 2]);
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 0x3F];
    text += kDigits[(group >> 6) & 0x3F];
    text += kDigits[group & 0x3F];
  }
  const size_t left = bytes.size() - at;
  if (left > 0) {
    uint32_t group = uint32_t{static_cast<uint8_t>(bytes[at])} << 16;
    if (left == 2) group |= uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8;
    text += kDigits[group >> 18];
    text += kDigits[(group >> 12) & 0x3F];
    text += left == 2 ? kDigits[(group >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

}  // namespace

std::string PngOf(const IndexedPicture& picture) {
  // The clear pixel is one more colour, wholly transparent.
  std::array<Rgb, kClearPixel + 1> colours{};
  // The entry after the sixteen stays zero, so clear pixels are black beneath their transparency.
  std::copy(picture.palette.begin(), picture.palette.end(), colours.begin());
  return PngOf({picture.width, picture.height, picture.pixels, colours, kClearPixel},
               PngCompression::kSmallest);
}

std::string KittyPicture(const IndexedPicture& picture, uint32_t id) {
  const std::string text = Base64(PngOf(picture));
  // Placement 1 of the image: a new picture under the same id replaces the image and its place.
  std::string out = "\x1B_Ga=T,f=100,q=2,C=1,i=";
  out += std::to_string(id);
  out += ",p=1";
  // `at == 0` lets even an empty text give one whole command. A text of 5000 digits goes as 4096
  // with m=1 and 904 with m=0; one of exactly 4096 needs no m at all. As 4096 is a multiple of
  // four, no cut splits a group of digits.
  for (size_t at = 0; at < text.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= text.size();
    if (at > 0) out += "\x1B_G";
    if (!last) {
      out += at == 0 ? ",m=1" : "m=1";
    } else if (at > 0) {
      out += "m=0";
    }
    out += ';';
    out.append(text, at, kChunk);
    out += "\x1B\\";
  }
  return out;
}

std::string KittyDelete(uint32_t id) {
  std::string out = "\x1B_Ga=d,d=I,q=2,i=";
  out += std::to_string(id);
  out += "\x1B\\";
  return out;
}

}  // namespace kelto
