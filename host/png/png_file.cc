#include "host/png/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/text/shell_quoted.h"

namespace kelto {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& cause) {
  throw std::runtime_error(ShellQuoted(path.string()) + ": " + cause);
}

// libpng reports its errors through a callback; they leave it by this exception.
struct PngFailure {
  std::string message;
};
[[noreturn]] void OnPngError(png_structp, png_const_charp message) {
  throw PngFailure{message};
}
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The screen's colours as a palette of at most sixteen, and each pixel as its four-bit index,
// two to a byte, row by row; nothing when the picture has more colours.
struct IndexedImage {
  std::vector<png_color> palette;
  std::vector<uint8_t> indices;
};
constexpr int kIndexedRowBytes = ScreenImage::kWidth / 2;

std::optional<IndexedImage> IndexColours(const ScreenImage& image) {
  IndexedImage indexed;
  indexed.indices.resize(static_cast<size_t>(kIndexedRowBytes * ScreenImage::kHeight));
  std::array<Rgb, 16> colours{};
  size_t count = 0;
  Rgb last{};
  uint8_t last_index = 0xFF;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb pixel = image.pixels[i];
    if (last_index == 0xFF || !(pixel == last)) {
      size_t found = 0;
      while (found < count && !(colours[found] == pixel)) ++found;
      if (found == count) {
        if (count == colours.size()) return std::nullopt;
        colours[count++] = pixel;
      }
      last = pixel;
      last_index = static_cast<uint8_t>(found);
    }
    // The left pixel of a pair in the high half of its byte.
    indexed.indices[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? last_index << 4 : last_index);
  }
  for (size_t i = 0; i < count; ++i) {
    indexed.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  return indexed;
}

// Into a file of its own beside the picture, renamed over it once whole: a reader, or a full
// disk, never finds a picture half written.
class TemporaryBeside {
 public:
  // Appended piece by piece: GCC 12 at -O3 takes "." + string for an overlapping copy.
  static std::string TemporaryName(const std::string& name) {
    std::string temporary = ".";
    temporary += name;
    temporary += '.';
    temporary += std::to_string(getpid());
    temporary += ".tmp";
    return temporary;
  }

  explicit TemporaryBeside(const std::filesystem::path& path)
      : path_(path.parent_path() / TemporaryName(path.filename().string())) {}
  ~TemporaryBeside() {
    if (!kept_) unlink(path_.c_str());
  }
  const std::filesystem::path& path() const { return path_; }
  void RenameTo(const std::filesystem::path& final_path) {
    if (std::rename(path_.c_str(), final_path.c_str()) != 0) Fail(final_path, std::strerror(errno));
    kept_ = true;
  }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// The rows of a picture as libpng is to be given them: `depth` bits a pixel, of `colour_type`,
// with a palette for palette indices.
struct PngRows {
  int depth;
  int colour_type;
  std::vector<png_color> palette;
  std::function<png_const_bytep(int y)> row;
};

void WritePngFile(std::FILE* file, const std::filesystem::path& path, const PngRows& rows) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    Fail(path, "out of memory");
  }
  try {
    png_init_io(png, file);
    // A screen compresses well at the fastest level without filters, and a screenshot is
    // taken at every page: speed matters more than the last few per cent of size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, ScreenImage::kWidth, ScreenImage::kHeight, rows.depth, rows.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!rows.palette.empty()) {
      png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
    }
    png_write_info(png, info);
    for (int y = 0; y < ScreenImage::kHeight; ++y) png_write_row(png, rows.row(y));
    png_write_end(png, nullptr);
  } catch (const PngFailure& failure) {
    png_destroy_write_struct(&png, &info);
    Fail(path, failure.message);
  }
  png_destroy_write_struct(&png, &info);
}

void WriteRowsAtomically(const std::filesystem::path& path, const PngRows& rows) {
  TemporaryBeside temporary(path);
  {
    File file(std::fopen(temporary.path().c_str(), "wb"));
    if (!file) Fail(path, std::strerror(errno));
    WritePngFile(file.get(), path, rows);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) Fail(path, std::strerror(errno));
    if (std::fclose(file.release()) != 0) Fail(path, std::strerror(errno));
  }
  temporary.RenameTo(path);
}

}  // namespace

void WritePng(const std::filesystem::path& path, const ScreenImage& image) {
  const std::optional<IndexedImage> indexed = IndexColours(image);
  if (indexed) {
    WriteRowsAtomically(path,
                        {4, PNG_COLOR_TYPE_PALETTE, indexed->palette, [&](int y) {
                           return &indexed->indices[static_cast<size_t>(y * kIndexedRowBytes)];
                         }});
    return;
  }
  // Rgb is three bytes in a row, as libpng wants them.
  static_assert(sizeof(Rgb) == 3);
  WriteRowsAtomically(path, {8, PNG_COLOR_TYPE_RGB, {}, [&](int y) {
                               return reinterpret_cast<png_const_bytep>(
                                   &image.pixels[static_cast<size_t>(y * ScreenImage::kWidth)]);
                             }});
}

void WriteScreenPng(const std::filesystem::path& path, const DisplayState& screen) {
  if (screen.mode != kGraphicsMode) {
    WritePng(path, RenderScreen(screen));
    return;
  }
  std::vector<png_color> palette;
  for (const uint8_t value : screen.palette.values()) {
    const Rgb colour = RgbOfColourValue(value);
    palette.push_back({colour.red, colour.green, colour.blue});
  }
  std::array<uint8_t, ScreenImage::kWidth> numbers;
  std::array<uint8_t, kIndexedRowBytes> packed;
  WriteRowsAtomically(path, {4, PNG_COLOR_TYPE_PALETTE, palette, [&](int y) {
                               screen.canvas.ReadRow(y, numbers.data());
                               for (int i = 0; i < kIndexedRowBytes; ++i) {
                                 packed[i] = static_cast<uint8_t>(((numbers[2 * i] & 0x0F) << 4) |
                                                                  (numbers[2 * i + 1] & 0x0F));
                               }
                               return packed.data();
                             }});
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
    // A picture of few colours comes as palette indices: read as red, green and blue.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
      png_set_palette_to_rgb(png);
      png_set_packing(png);
    }
    png_read_update_info(png, info);
    if (png_get_image_width(png, info) != ScreenImage::kWidth ||
        png_get_image_height(png, info) != ScreenImage::kHeight ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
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
