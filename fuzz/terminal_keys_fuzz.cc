// Any bytes from a terminal through the key decoder, in UTF-8 or an 8-bit codeset: the keys are
// the same however the bytes are split into reads, nothing is kept after the flush, every
// stroke is made of real set-1 scancodes, stores at most one key in the BIOS's buffer and
// leaves the shift keys up, and the decoder looks at each byte at most twice.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/terminal/terminal_keys.h"
#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/key_buffer.h"

namespace {

using Stroke = std::vector<uint8_t>;

class Strokes final : public kelto::Keystrokes {
 public:
  void Stroke(std::span<const uint8_t> scancodes) override {
    strokes.emplace_back(scancodes.begin(), scancodes.end());
  }
  std::vector<::Stroke> strokes;
};

// The make codes of the enhanced keyboard's own keys, behind E0h (2Ah: the shift that PrtSc
// sends around itself).
bool IsExtendedCode(uint8_t code) {
  switch (code) {
    case 0x1C:
    case 0x1D:
    case 0x2A:
    case 0x35:
    case 0x37:
    case 0x38:
    case 0x46:
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D:
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x5B:
    case 0x5C:
    case 0x5D:
      return true;
    default:
      return false;
  }
}

// Every byte a key of the PC's keyboard sends: a make or break code of a key, behind E0h one
// of the enhanced keys', or the Pause key's whole sequence.
void CheckScancodes(const Stroke& stroke) {
  KELTO_FUZZ_CHECK(!stroke.empty() && stroke.size() <= 32);
  for (size_t at = 0; at < stroke.size(); ++at) {
    const uint8_t byte = stroke[at];
    if (byte == 0xE1) {
      static const Stroke kPause = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
      KELTO_FUZZ_CHECK(stroke.size() - at >= kPause.size());
      KELTO_FUZZ_CHECK(Stroke(stroke.begin() + static_cast<ptrdiff_t>(at),
                              stroke.begin() + static_cast<ptrdiff_t>(at + kPause.size())) ==
                       kPause);
      at += kPause.size() - 1;
      continue;
    }
    if (byte == 0xE0) {
      KELTO_FUZZ_CHECK(at + 1 < stroke.size());
      KELTO_FUZZ_CHECK(IsExtendedCode(stroke[++at] & 0x7F));
      continue;
    }
    const uint8_t code = byte & 0x7F;
    KELTO_FUZZ_CHECK(code >= 0x01 && code <= 0x58 && code != 0x55);
  }
}

std::vector<Stroke> Decode(const kelto::InputCharacters& characters, const std::string& input,
                           const std::vector<size_t>& cuts) {
  kelto::TerminalKeyDecoder decoder(characters);
  Strokes strokes;
  size_t from = 0;
  for (const size_t cut : cuts) {
    decoder.Feed(std::string_view(input).substr(from, cut - from), strokes);
    from = cut;
  }
  decoder.Feed(std::string_view(input).substr(from), strokes);
  decoder.Flush(strokes);
  KELTO_FUZZ_CHECK(!decoder.pending());
  KELTO_FUZZ_CHECK(decoder.bytes_examined() <= 2 * input.size());
  return strokes.strokes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  kelto::InputCharacters characters;
  if (provider.ConsumeBool()) {
    // An 8-bit codeset: each byte from A0h on its own code point, as in ISO-8859-1.
    characters.utf8 = false;
    for (size_t i = 0x20; i < characters.upper.size(); ++i) {
      characters.upper[i] = static_cast<char32_t>(0x80 + i);
    }
  }
  std::vector<size_t> cut_lengths;
  const int cut_count = provider.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < cut_count; ++i) cut_lengths.push_back(provider.ConsumeIntegral<uint8_t>());
  const std::string input = provider.ConsumeRemainingBytesAsString();

  const std::vector<Stroke> whole = Decode(characters, input, {});
  std::vector<size_t> cuts;
  size_t at = 0;
  for (const size_t length : cut_lengths) {
    at = std::min(input.size(), at + length);
    cuts.push_back(at);
  }
  std::vector<size_t> every_byte;
  for (size_t i = 1; i < input.size() && i < 4096; ++i) every_byte.push_back(i);
  KELTO_FUZZ_CHECK(Decode(characters, input, cuts) == whole);
  KELTO_FUZZ_CHECK(Decode(characters, input, every_byte) == whole);

  // Every stroke through the BIOS: real scancodes, at most one key stored, the shift keys up
  // again after it.
  KELTO_FUZZ_CHECK(whole.size() <= input.size() + 1);
  kelto::KeyBuffer buffer;
  kelto::BiosKeyboard bios(buffer);
  for (const Stroke& stroke : whole) {
    CheckScancodes(stroke);
    for (const uint8_t byte : stroke) bios.HandleByte(byte);
    KELTO_FUZZ_CHECK(buffer.Size() <= 1);
    buffer.Clear();
    constexpr uint8_t kShiftKeys = kelto::shift_flag::kLeftShift | kelto::shift_flag::kRightShift |
                                   kelto::shift_flag::kCtrl | kelto::shift_flag::kAlt;
    KELTO_FUZZ_CHECK((bios.shift_flags() & kShiftKeys) == 0);
  }
  return 0;
}
