// Sixel graphics as the picture protocol: found in the device attributes (4), with the largest
// picture the terminal shows asked of it (XTSMGRAPHICS).
#pragma once

#include <algorithm>

#include "host/kit/picture_fit.h"
#include "host/terminal/picture_protocol.h"
#include "host/terminal/sixel_picture.h"

namespace kelto {

// The largest sixel picture: asked only of a terminal that has sixels, which need not parse it
// otherwise.
inline constexpr char kSixelLimitQuery[] = "\x1B[?2;4;0S";

class SixelProtocol final : public PictureProtocol {
 public:
  std::string Query(const TerminalAnswers& answers, bool /*inside_multiplexer*/) const override {
    return answers.sixel ? kSixelLimitQuery : "";
  }
  bool ShownBy(const TerminalAnswers& answers) const override { return answers.sixel; }

  // A sixel picture moves the cursor to the row below it: that row is kept free, so that the
  // screen never scrolls.
  PixelSize Room(int columns, int rows, PixelSize cell,
                 const TerminalAnswers& answers) const override {
    PixelSize room = AreaOfCells(columns, rows - 1, cell);
    if (answers.sixel_max_width > 0 && answers.sixel_max_height > 0) {
      room.width = std::min(room.width, answers.sixel_max_width);
      room.height = std::min(room.height, answers.sixel_max_height);
    }
    return room;
  }
  // The terminal draws a text over the picture: under the text's cells the picture is the
  // texts' paper.
  uint8_t UnderText() const override { return kBackgroundColour; }
  std::string Picture(const IndexedPicture& picture) const override {
    return SixelPicture(picture);
  }
  // A sixel picture goes with the cells written over it.
  std::string TakeAway() const override { return ""; }
};

}  // namespace kelto
