#include "host/png/png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/png/png_encoder.h"
#include "host/text/shell_quoted.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& cause) {
  throw std::runtime_error(ShellQuoted(path.string()) + ": " + cause);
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

void WriteAtomically(const std::filesystem::path& path, const std::string& bytes) {
  TemporaryBeside temporary(path);
  // One write of a picture's two kilobytes, without a stream's buffer between.
  const int file = open(temporary.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) Fail(path, std::strerror(errno));
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(file);
      Fail(path, std::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
  if (close(file) != 0) Fail(path, std::strerror(errno));
  temporary.RenameTo(path);
}

}  // namespace

void WriteScreenPng(const std::filesystem::path& path, const DisplayState& screen) {
  // Kept from one page to the next: a picture this large would be mapped and faulted in anew
  // at every page.
  thread_local std::vector<uint8_t> numbers(static_cast<size_t>(kCanvasWidth * kCanvasHeight));
  DrawScreenPicture(screen, ColourNumbers(), numbers.data(), kCanvasWidth);
  const ScreenColours<Rgb> colours = ScreenColoursOf<Rgb>(screen, [](Rgb rgb) { return rgb; });
  const std::array<Rgb, 16>& palette = screen.mode == kGraphicsMode ? colours.canvas : colours.text;
  std::string png;
  try {
    // A screenshot is taken at every page: the deflater made for the screen is both the
    // smallest and quick.
    png = PngOf({kCanvasWidth, kCanvasHeight, numbers, palette}, PngCompression::kScreen);
  } catch (const std::runtime_error& error) {
    Fail(path, error.what());
  }
  WriteAtomically(path, png);
}

}  // namespace kelto
