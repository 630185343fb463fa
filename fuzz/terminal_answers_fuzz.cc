// Any bytes as a terminal's answers to the queries at start, in reads of any size, and then any
// bytes as its keys: every answer taken leaves sizes that a screen can have, the picture made
// from them stays within the one bound of the fit whatever the protocol, what is left of the
// answers is never more than came, and the keys after them decode as keys do.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "host/kit/picture_fit.h"
#include "host/terminal/picture_protocol.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_keys.h"

namespace {

void CheckSide(int side) {
  KELTO_FUZZ_CHECK(side >= 0 && side <= kelto::kLongestSide);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const int columns = provider.ConsumeIntegralInRange<int>(0, 65535);
  const int rows = provider.ConsumeIntegralInRange<int>(0, 65535);
  const int cell_width = provider.ConsumeIntegral<int>();
  const int cell_height = provider.ConsumeIntegral<int>();
  const std::string answers_bytes = provider.ConsumeRandomLengthString(4096);

  // The answers as the reads at start bring them.
  kelto::TerminalAnswers answers;
  std::string typed;
  size_t came = 0;
  for (size_t at = 0; at < answers_bytes.size();) {
    const size_t read = 1 + provider.ConsumeIntegralInRange<size_t>(0, 63);
    const std::string piece = answers_bytes.substr(at, read);
    at += piece.size();
    came += piece.size();
    typed += piece;
    kelto::TakeAnswers(typed, answers);
    KELTO_FUZZ_CHECK(typed.size() <= came);
  }
  CheckSide(answers.cell_width);
  CheckSide(answers.cell_height);
  CheckSide(answers.area_width);
  CheckSide(answers.area_height);
  CheckSide(answers.sixel_max_width);
  CheckSide(answers.sixel_max_height);

  // The picture each protocol would make of them, in cells of any size.
  for (const auto& protocol : kelto::PictureProtocols()) {
    const kelto::PixelSize room = protocol->Room(columns, rows, {cell_width, cell_height}, answers);
    const kelto::PixelSize picture = kelto::LargestWithin(room);
    KELTO_FUZZ_CHECK(picture.width >= 1 && picture.width <= kelto::kLargestPicture.width);
    KELTO_FUZZ_CHECK(picture.height >= 1 && picture.height <= kelto::kLargestPicture.height);
  }

  // What was left of the answers, then the keys, through the decoder; after the flush nothing
  // is kept.
  kelto::TerminalKeyDecoder decoder;
  decoder.Feed(typed);
  decoder.Feed(provider.ConsumeRemainingBytesAsString());
  decoder.Flush();
  KELTO_FUZZ_CHECK(!decoder.pending());
  KELTO_FUZZ_CHECK(!decoder.pasting());
  return 0;
}
