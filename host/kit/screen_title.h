// The title of the window or the terminal that shows the PC's screen: where the screen stands in
// the file, outside the PC's screen. "kelto – big.iso – page 3 – bytes 1,049,720–1,050,291 of
// 4.4 GB": the page that waits for its key, the offsets of the first and the last byte it
// shows (counted from 0, as xxd shows them), and the file's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/display/display_state.h"
#include "services/files/shown_bytes.h"

namespace kelto {

enum class TitleCharacters {
  kUnicode,  // en dashes, the name as it is
  kLatin1,   // hyphens, and "?" for each character of the name outside ASCII (X's WM_NAME)
};

// `page` 0: no page waits yet (the name prompt). `shown`: the last read of the viewed file,
// nothing before the first.
std::string ScreenTitle(uint16_t page, const std::optional<ShownBytes>& shown,
                        TitleCharacters characters = TitleCharacters::kUnicode);

// When a presenter's title is to change, and to what: when a page begins to wait for its key,
// with the bytes that page's read gave; before the first page, when the file is first read. Between
// pages the title keeps the page that waited last, so that it does not flicker at every key.
class TitleWatch {
 public:
  // Both outlive the watch; `shown` may be null.
  TitleWatch(const DisplayState& screen, const ShownBytesRecord* shown)
      : screen_(screen), shown_(shown) {}
  // Whether the title has changed since the last call (the first call: always).
  bool Changed();
  // The title as the last call to Changed found it.
  std::string Title(TitleCharacters characters = TitleCharacters::kUnicode) const {
    return ScreenTitle(page_, bytes_, characters);
  }

 private:
  const DisplayState& screen_;
  const ShownBytesRecord* shown_;
  bool looked_ = false;
  uint16_t page_ = 0;
  uint32_t reads_ = 0;
  std::optional<ShownBytes> bytes_;
};

// 1,049,720: the thousands set apart, as the title shows offsets.
std::string GroupedNumber(uint64_t number);
// 4.4 GB, 33.2 KB, 600 B: a length in powers of 1000 with one decimal.
std::string ShortLength(uint64_t length);

}  // namespace kelto
