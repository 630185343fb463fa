/*
 * Decodes PNG bytes into four bytes a pixel with libpng's simplified interface. DecodePng takes a
 * picture of any size; ReadPng builds on it, puts the file's name before each error and accepts
 * only an opaque picture of the screen's size.
 */
#include "host/png/png_reader.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "host/text/shell_quoted.h"

namespace kelto {

RgbaPicture DecodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    throw std::runtime_error(image.message);
  }
  // Set between the two reading steps: libpng then turns palette and grey pictures alike into this
  // layout, and PNG_IMAGE_SIZE below counts by it.
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    // The message lies inside `image`, so it is copied before that is freed.
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error(message);
  }
  return picture;
}

ScreenImage ReadPng(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(ShellQuoted(path.string()) + ": cannot be read");
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  RgbaPicture picture;
  try {
    picture = DecodePng(bytes);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(ShellQuoted(path.string()) + ": " + error.what());
  }
  // The loop below counts by the screen's pixels, so a smaller picture would be read past its end.
  if (picture.width != ScreenImage::kWidth || picture.height != ScreenImage::kHeight) {
    throw std::runtime_error(ShellQuoted(path.string()) + ": not a 640 x 350 picture");
  }
  ScreenImage image;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* pixel = &picture.rgba[4 * i];
    if (pixel[3] != 0xFF) {
      throw std::runtime_error(ShellQuoted(path.string()) + ": not an opaque picture");
    }
    image.pixels[i] = {pixel[0], pixel[1], pixel[2]};
  }
  return image;
}

}  // namespace kelto
