#include "host/png/png_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/png/png_encoder.h"
#include "host/text/shell_quoted.h"
#include "services/display/screen_image.h"

namespace kelto {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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
  {
    File file(std::fopen(temporary.path().c_str(), "wb"));
    if (!file) Fail(path, std::strerror(errno));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0 || std::ferror(file.get())) {
      Fail(path, std::strerror(errno));
    }
    if (std::fclose(file.release()) != 0) Fail(path, std::strerror(errno));
  }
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
    // A screenshot is taken at every page: no larger than what PNG tools write of it, and
    // not the smallest setting's time.
    png = PngOf({kCanvasWidth, kCanvasHeight, numbers, palette}, kDefaultPng);
  } catch (const std::runtime_error& error) {
    Fail(path, error.what());
  }
  WriteAtomically(path, png);
}

}  // namespace kelto
