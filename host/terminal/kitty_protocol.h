// The kitty graphics protocol as the picture protocol: found by a query of its own, each
// picture shown as one image that takes the place of the last and lies over the text.
#pragma once

#include "host/kit/picture_fit.h"
#include "host/terminal/kitty_picture.h"
#include "host/terminal/picture_protocol.h"

namespace kelto {

// Not asked inside tmux or GNU screen, which take such an APC string for the title of their
// window and cannot show the pictures anyway.
inline constexpr char kKittyGraphicsQuery[] = "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\";

class KittyProtocol final : public PictureProtocol {
 public:
  // The image that shows mode 9.
  static constexpr uint32_t kImageId = 0x4B454C;

  std::string Query(const TerminalAnswers& /*answers*/, bool inside_multiplexer) const override {
    return inside_multiplexer ? "" : kKittyGraphicsQuery;
  }
  bool ShownBy(const TerminalAnswers& answers) const override { return answers.kitty_graphics; }

  PixelSize Room(int columns, int rows, PixelSize cell,
                 const TerminalAnswers& /*answers*/) const override {
    return AreaOfCells(columns, rows, cell);
  }
  // The picture lies over the text: there it is clear.
  uint8_t UnderText() const override { return kClearPixel; }
  std::string Picture(const IndexedPicture& picture) const override {
    return KittyPicture(picture, kImageId);
  }
  // The picture lies under the cells written over it, until it is deleted.
  std::string TakeAway() const override { return KittyDelete(kImageId); }
};

}  // namespace kelto
