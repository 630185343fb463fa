// Answers of any bytes converted item after item: every item is a piece of the answer, the
// position only moves on and stays inside the answer, and the conversion always comes to an
// end; an item from an answer the line input could give is never over 255 characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/keyboard/string_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  size_t position = 0;
  for (size_t items = 0;; ++items) {
    KELTO_FUZZ_CHECK(items <= answer.size() + 1);
    const size_t before = position;
    const kelto::ConvertedItem item = kelto::ConvertStringItem(answer, position);
    KELTO_FUZZ_CHECK(position <= answer.size());
    KELTO_FUZZ_CHECK(position >= before);
    KELTO_FUZZ_CHECK(item.value.size() <= answer.size());
    if (answer.size() <= 255) KELTO_FUZZ_CHECK(item.value.size() <= 255);
    KELTO_FUZZ_CHECK(answer.substr(before).find(item.value) != std::string_view::npos);
    if (item.end != kelto::ItemEnd::kComma) break;
    // A further item begins after a comma, so the position has moved.
    KELTO_FUZZ_CHECK(position > before);
  }
  return 0;
}
