/*
 * Writes a ScreenImage as a PNG through libpng and reads one back, row by row. Both directions
 * open the file, create libpng's two structs, make the libpng calls inside a try, and destroy the
 * structs before passing on the result or the failure. An error inside libpng travels as
 * PngFailure to that try and leaves as the std::runtime_error of Fail, with the path in front.
 */
#include "host/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelto {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& cause) {
  throw std::runtime_error(path.string() + ": " + cause);
}

// libpng reports its errors through a callback; they leave it by this exception.
struct PngFailure {
  std::string message;
};
// libpng forbids its error callback to return; the throw meets that and carries the message out.
[[noreturn]] void OnPngError(png_structp, png_const_charp message) {
  throw PngFailure{message};
}
// Given to libpng so that its default handler does not print warnings on standard error.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

void WritePng(const std::filesystem::path& path, const ScreenImage& image) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) Fail(path, std::strerror(errno));
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  // One null test covers both allocations: without png, info stays null too.
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    Fail(path, "out of memory");
  }
  try {
    png_init_io(png, file.get());
    png_set_IHDR(png, info, ScreenImage::kWidth, ScreenImage::kHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < ScreenImage::kHeight; ++y) {
      // Rgb is three bytes in a row, as libpng wants them.
      static_assert(sizeof(Rgb) == 3);
      // Rows lie one after the other: row 2 starts at pixel 1280, the last, 349, at 223360.
      const Rgb* row = &image.pixels[static_cast<size_t>(y * ScreenImage::kWidth)];
      png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, nullptr);
  } catch (const PngFailure& failure) {
    png_destroy_write_struct(&png, &info);
    Fail(path, failure.message);
  }
  png_destroy_write_struct(&png, &info);
  // FileCloser drops the result of fclose, so the buffer is flushed here, where an error such as a
  // full disk can still be reported.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) Fail(path, std::strerror(errno));
}

ScreenImage ReadPng(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) Fail(path, std::strerror(errno));
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    Fail(path, "out of memory");
  }
  ScreenImage image;
  try {
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Must come before the first row: png_read_row stores as many bytes as the file's header calls
    // for, and a wider or deeper picture would overrun the 1920 bytes of a row here.
    if (png_get_image_width(png, info) != ScreenImage::kWidth ||
        png_get_image_height(png, info) != ScreenImage::kHeight ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
      // Thrown as PngFailure to share the cleanup below with libpng's own errors.
      throw PngFailure{"not a 640 x 350 RGB picture"};
    }
    for (int y = 0; y < ScreenImage::kHeight; ++y) {
      Rgb* row = &image.pixels[static_cast<size_t>(y * ScreenImage::kWidth)];
      png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
    }
    png_read_end(png, nullptr);
  } catch (const PngFailure& failure) {
    png_destroy_read_struct(&png, &info, nullptr);
    Fail(path, failure.message);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace kelto
