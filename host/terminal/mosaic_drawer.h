// The mosaic's drawing by chafa, in a module of its own (kelto-mosaic.so) that the terminal
// presenter loads when it first needs a mosaic: chafa and the libraries below it (glib, pcre2)
// are loaded only by a run that shows one. Only C types cross between the two modules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelto {

// One cell of the mosaic: its symbol, and its colours as 0xRRGGBB, or -1 where chafa left one
// unset.
struct MosaicCell {
  uint32_t glyph;
  int32_t ink;
  int32_t paper;
};

// The pixels, across and down, that chafa weighs for one cell.
inline constexpr int kMosaicCellPixels = 8;

struct MosaicDrawerEntries {
  // A drawer that uses spaces and the block elements: all of them (glyphs null), or those among
  // `glyphs` only.
  void* (*make)(const uint32_t* glyphs, size_t count);
  // `rgb`: width × height pixels of three bytes; `cells`: columns × rows, row by row.
  void (*draw)(void* drawer, const uint8_t* rgb, int width, int height, int columns, int rows,
               MosaicCell* cells);
  void (*release)(void* drawer);
};

using MosaicDrawerEntriesFunction = const MosaicDrawerEntries* (*)();
inline constexpr char kMosaicDrawerEntriesName[] = "kelto_mosaic_drawer_entries";

}  // namespace kelto

// The module's entry point.
extern "C" const kelto::MosaicDrawerEntries* kelto_mosaic_drawer_entries();
