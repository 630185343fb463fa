/*
 * Turns a screen image into the bytes of a sixel or kitty picture with chafa. The constructor
 * fills a terminal description with the sequences of the chosen protocol alone; Encode draws the
 * image on a canvas and prints it through that description. Canvas and config are kept between
 * calls and made anew when the geometry changes, so calls on one object must not overlap.
 */
#include "host/terminal/pixel_picture.h"

#include <chafa.h>

#include <vector>

namespace kelto {

// Holds one reference to each chafa object. Canvas and config stay null until the first Encode,
// hence the checks; the four numbers are the geometry the canvas was made for.
struct PixelPicture::Chafa {
  ~Chafa() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    if (config != nullptr) chafa_canvas_config_unref(config);
    if (term_info != nullptr) chafa_term_info_unref(term_info);
  }
  ChafaTermInfo* term_info = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  int columns = 0;
  int rows = 0;
  int cell_width = 0;
  int cell_height = 0;
};

PixelPicture::PixelPicture(PictureProtocol protocol)
    : protocol_(protocol), chafa_(std::make_unique<Chafa>()) {
  // The sequences are set here rather than taken from chafa's list of terminals, which knows a
  // terminal by its environment alone: the terminal itself has said what it can.
  // A picture of 640 × 350 takes one thread milliseconds: no pool of threads beside the
  // program's own.
  chafa_set_n_threads(1);
  chafa_->term_info = chafa_term_info_new();
  const auto set = [this](ChafaTermSeq seq, const char* text) {
    chafa_term_info_set_seq(chafa_->term_info, seq, text, nullptr);
  };
  if (protocol == PictureProtocol::kSixel) {
    set(CHAFA_TERM_SEQ_BEGIN_SIXELS, "\x1BP%1;%2;%3q");
    set(CHAFA_TERM_SEQ_END_SIXELS, "\x1B\\");
  } else {
    set(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
        "\x1B_Ga=T,q=2,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\x1B\\");
    set(CHAFA_TERM_SEQ_BEGIN_KITTY_IMAGE_CHUNK, "\x1B_Gm=1;");
    set(CHAFA_TERM_SEQ_END_KITTY_IMAGE_CHUNK, "\x1B\\");
    set(CHAFA_TERM_SEQ_END_KITTY_IMAGE, "\x1B_Gm=0\x1B\\");
  }
}

// Defined here because unique_ptr needs the complete Chafa to delete it, and the header only
// declares it.
PixelPicture::~PixelPicture() = default;

std::string PixelPicture::Encode(const ScreenImage& image, int columns, int rows, int cell_width,
                                 int cell_height) {
  if (chafa_->canvas == nullptr || columns != chafa_->columns || rows != chafa_->rows ||
      cell_width != chafa_->cell_width || cell_height != chafa_->cell_height) {
    // The pointers are overwritten below, so the old references have to be given up first.
    if (chafa_->canvas != nullptr) chafa_canvas_unref(chafa_->canvas);
    if (chafa_->config != nullptr) chafa_canvas_config_unref(chafa_->config);
    chafa_->config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(chafa_->config, columns, rows);
    chafa_canvas_config_set_cell_geometry(chafa_->config, cell_width, cell_height);
    chafa_canvas_config_set_pixel_mode(chafa_->config, protocol_ == PictureProtocol::kSixel
                                                           ? CHAFA_PIXEL_MODE_SIXELS
                                                           : CHAFA_PIXEL_MODE_KITTY);
    chafa_canvas_config_set_canvas_mode(chafa_->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // Without dithering and preprocessing, areas of one colour stay even.
    chafa_canvas_config_set_dither_mode(chafa_->config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(chafa_->config, FALSE);
    chafa_->canvas = chafa_canvas_new(chafa_->config);
    chafa_->columns = columns;
    chafa_->rows = rows;
    chafa_->cell_width = cell_width;
    chafa_->cell_height = cell_height;
  }
  // Copied channel by channel, so the layout of Rgb in memory does not matter. Rows follow without
  // padding, which makes the stride three times the width.
  std::vector<uint8_t> pixels;
  pixels.reserve(image.pixels.size() * 3);
  for (const Rgb& pixel : image.pixels) {
    pixels.push_back(pixel.red);
    pixels.push_back(pixel.green);
    pixels.push_back(pixel.blue);
  }
  chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGB8, pixels.data(), ScreenImage::kWidth,
                               ScreenImage::kHeight, ScreenImage::kWidth * 3);
  GString* printed = chafa_canvas_print(chafa_->canvas, chafa_->term_info);
  // Copied before the free, which with TRUE releases the characters too.
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return bytes;
}

}  // namespace kelto
