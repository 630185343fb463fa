// kelto-mosaic.so: the mosaic drawn by chafa (mosaic_drawer.h).
#include "host/terminal/mosaic_drawer.h"

#include <chafa.h>

namespace kelto {
namespace {

// The state behind the opaque pointer that the caller holds. The symbols stay the same for its
// whole life; the config and the canvas belong to one size in cells and are null until the first
// Draw.
struct Drawer {
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  int columns = 0;
  int rows = 0;
};

// `count` is read only when `glyphs` is not null. The caller owns the result and gives it back
// through Release.
void* Make(const uint32_t* glyphs, size_t count) {
  // A picture of 640 × 350 takes one thread milliseconds: no pool of threads beside the
  // program's own.
  chafa_set_n_threads(1);
  auto* drawer = new Drawer;
  drawer->symbols = chafa_symbol_map_new();
  if (glyphs == nullptr) {
    // Blocks and their halves and quarters: the shapes of a picture of bit cells, in every font.
    chafa_symbol_map_add_by_tags(
        drawer->symbols,
        static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  } else {
    // The space is added in any case, so the map has a symbol even when `count` is 0.
    chafa_symbol_map_add_by_tags(drawer->symbols, CHAFA_SYMBOL_TAG_SPACE);
    for (size_t i = 0; i < count; ++i) {
      chafa_symbol_map_add_by_range(drawer->symbols, glyphs[i], glyphs[i]);
    }
  }
  return drawer;
}

void Draw(void* opaque, const uint8_t* rgb, int width, int height, int columns, int rows,
          MosaicCell* cells) {
  Drawer& drawer = *static_cast<Drawer*>(opaque);
  // The canvas is kept from picture to picture and made anew only when the number of cells
  // changes. The pixel size may change freely, as it is passed with each drawing.
  if (drawer.canvas == nullptr || columns != drawer.columns || rows != drawer.rows) {
    if (drawer.canvas != nullptr) chafa_canvas_unref(drawer.canvas);
    if (drawer.config != nullptr) chafa_canvas_config_unref(drawer.config);
    drawer.config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(drawer.config, columns, rows);
    chafa_canvas_config_set_canvas_mode(drawer.config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(drawer.config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(drawer.config, drawer.symbols);
    // Preprocessing and dithering would alter the colours, which are to reach the cells as they
    // were given.
    chafa_canvas_config_set_preprocessing_enabled(drawer.config, FALSE);
    chafa_canvas_config_set_dither_mode(drawer.config, CHAFA_DITHER_MODE_NONE);
    drawer.canvas = chafa_canvas_new(drawer.config);
    drawer.columns = columns;
    drawer.rows = rows;
  }
  // The last argument is the length of a row in bytes: the rows must follow each other without
  // padding.
  chafa_canvas_draw_all_pixels(drawer.canvas, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      gint ink = 0;
      gint back = 0;
      // A negative colour means unset and is passed on as -1, before the mask could turn it into
      // 0xFFFFFF, a real white.
      chafa_canvas_get_raw_colors_at(drawer.canvas, column, row, &ink, &back);
      cells[row * columns + column] = {chafa_canvas_get_char_at(drawer.canvas, column, row),
                                       ink < 0 ? -1 : ink & 0xFFFFFF,
                                       back < 0 ? -1 : back & 0xFFFFFF};
    }
  }
}

// A drawer that never drew has neither canvas nor config, hence the tests for null.
void Release(void* opaque) {
  Drawer* drawer = static_cast<Drawer*>(opaque);
  if (drawer->canvas != nullptr) chafa_canvas_unref(drawer->canvas);
  if (drawer->config != nullptr) chafa_canvas_config_unref(drawer->config);
  if (drawer->symbols != nullptr) chafa_symbol_map_unref(drawer->symbols);
  delete drawer;
}

// Filled by position: the order must be that of the fields, make, draw, release.
constexpr MosaicDrawerEntries kEntries = {Make, Draw, Release};

}  // namespace
}  // namespace kelto

// C linkage keeps the name unmangled, so that it can be looked up by its string, and default
// visibility exports it even from a module built with hidden symbols. The table is static: the
// caller must not free it.
extern "C" __attribute__((visibility("default"))) const kelto::MosaicDrawerEntries*
kelto_mosaic_drawer_entries() {
  return &kelto::kEntries;
}
