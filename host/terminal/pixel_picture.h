// The canvas as a picture in the terminal's own graphics, sixel or the kitty graphics protocol,
// encoded by chafa.
#pragma once

#include <memory>
#include <string>

#include "services/display/screen_image.h"

namespace kelto {

enum class PictureProtocol { kSixel, kKitty };

class PixelPicture {
 public:
  explicit PixelPicture(PictureProtocol protocol);
  ~PixelPicture();
  PixelPicture(const PixelPicture&) = delete;
  PixelPicture& operator=(const PixelPicture&) = delete;

  // The bytes that draw `image` from the cursor over columns × rows cells of
  // cell_width × cell_height pixels.
  std::string Encode(const ScreenImage& image, int columns, int rows, int cell_width,
                     int cell_height);
  PictureProtocol protocol() const { return protocol_; }

 private:
  struct Chafa;
  PictureProtocol protocol_;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace kelto
