#include "host/terminal/screen_cells.h"

#include <algorithm>
#include <array>

#include "host/kit/picture_fit.h"
#include "host/kit/presenter.h"
#include "host/modules/module_loader.h"
#include "host/modules/module_path.h"
#include "host/terminal/indexed_picture.h"
#include "services/display/code_page_437.h"

namespace kelto {
namespace {

char32_t GlyphOf(uint8_t code) {
  return IsBlankCharacter(code) ? U' ' : kCodePage437[code];
}

std::array<uint32_t, 16> PaletteColours(const DisplayState& screen) {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = Packed(RgbOfColourValue(screen.palette[i]));
  }
  return colours;
}

// Whether a pixel of mode 9 lies in a text cell that holds a character: there the character
// is shown as itself, and the pixels of its glyph would only blur it.
bool UnderText(const DisplayState& screen, int x, int y) {
  const int row = y / screen.cell_height + 1;
  const int column = x / kCellWidth + 1;
  return row <= screen.rows && !IsBlankCharacter(screen.text.Get(row, column).character);
}

// The texts of mode 9 over the picture: each run of characters (blanks of one cell inside it
// are part of it) from the cell where its first pixel lies, one character to a cell. A row of
// text never lands on the row of the text above it, so that lines stay apart when the picture
// has fewer cell rows than the screen has text rows.
template <typename CellOfPixel>
void OverlayTexts(const DisplayState& screen, CellFrame& frame, CellOfPixel cell_of_pixel,
                  uint32_t ink, uint32_t paper) {
  const int rows = screen.rows;
  const int columns = screen.columns;
  int last_row = -1;
  for (int row = 1; row <= rows; ++row) {
    bool row_used = false;
    int used_row = 0;
    int column = 1;
    while (column <= columns) {
      if (IsBlankCharacter(screen.text.Get(row, column).character)) {
        ++column;
        continue;
      }
      int end = column;  // one past the run
      while (end <= columns &&
             (!IsBlankCharacter(screen.text.Get(row, end).character) ||
              (end + 1 <= columns && !IsBlankCharacter(screen.text.Get(row, end + 1).character)))) {
        ++end;
      }
      auto [cell_column, cell_row] =
          cell_of_pixel(kCellWidth * (column - 1), screen.cell_height * (row - 1));
      if (row_used) {
        cell_row = used_row;
      } else {
        cell_row = std::max(cell_row, last_row + 1);
        row_used = true;
        used_row = cell_row;
      }
      for (int at = column; at < end; ++at) {
        const int x = cell_column + (at - column);
        if (!frame.Contains(x, cell_row)) continue;
        frame.At(x, cell_row) = Cell::Text(GlyphOf(screen.text.Get(row, at).character), ink, paper);
      }
      column = end;
    }
    if (row_used) last_row = used_row;
  }
}

}  // namespace

int FirstShownRow(const DisplayState& screen, int terminal_rows) {
  const int rows = screen.rows;
  if (terminal_rows >= rows) return 1;
  int lowest = std::clamp<int>(screen.cursor_row, 1, rows);
  for (int row = rows; row > lowest; --row) {
    bool written = false;
    for (int column = 1; column <= screen.columns && !written; ++column) {
      written = !IsBlankCharacter(screen.text.Get(row, column).character);
    }
    if (written) {
      lowest = row;
      break;
    }
  }
  return std::clamp(lowest - terminal_rows + 1, 1, rows - terminal_rows + 1);
}

void TextScreenCells(const DisplayState& screen, int first_row, CellFrame& frame) {
  const int rows = std::min<int>(screen.rows - (first_row - 1), frame.rows());
  const int columns = std::min<int>(screen.columns, frame.columns());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const TextCell cell = screen.text.Get(first_row + row, column + 1);
      const uint32_t ink = Packed(RgbOfColourValue(kDefaultPalette[cell.attribute & 0x0F]));
      const uint32_t paper =
          Packed(RgbOfColourValue(kDefaultPalette[(cell.attribute >> 4) & 0x07]));
      frame.At(column, row) = Cell::Text(GlyphOf(cell.character), ink, paper);
    }
  }
}

int HalfBlockRows(int terminal_rows, int cell_width, int cell_height) {
  const int64_t width = int64_t{kHalfBlockColumns} * std::max(cell_width, 1);
  const int64_t height = std::max(cell_height, 1);
  const int64_t four_thirds = (3 * width + 2 * height) / (4 * height);
  return static_cast<int>(
      std::clamp<int64_t>(four_thirds, kHalfBlockRows, std::max(terminal_rows, kHalfBlockRows)));
}

void HalfBlockCells(const DisplayState& screen, CellFrame& frame, int rows) {
  rows = std::max(rows, kHalfBlockRows);
  const std::array<uint32_t, 16> colours = PaletteColours(screen);
  const uint32_t paper = colours[kBackgroundColour];
  // The middle pixel column of each three, the second pixel row of each four: a bit cell of a
  // page is one colour throughout, so any of its pixels stands for it.
  const auto sample = [&](int x, int y) {
    y = std::min(y, kCanvasHeight - 1);
    if (UnderText(screen, x, y)) return paper;
    return colours[screen.canvas.Get(x, y) & 0x0F];
  };
  // 176 = 4 × kHalfBlockRows: the pixel rows of 44 half rows of four.
  const auto half_row = [rows](int half) { return 2 + 176 * half / rows; };
  for (int row = 0; row < rows && row < frame.rows(); ++row) {
    for (int column = 0; column < kHalfBlockColumns; ++column) {
      const int x = 2 + 3 * column;
      frame.At(column, row) =
          Cell::Blocks(sample(x, half_row(2 * row)), sample(x, half_row(2 * row + 1)));
    }
  }
  OverlayTexts(
      screen, frame,
      [rows](int x, int y) {
        return std::pair<int, int>{std::max(0, x - 1) / 3, std::max(0, y - 1) * rows / 176 / 2};
      },
      colours[kTextColour], paper);
}

void PictureTextCells(const DisplayState& screen, int picture_width, int picture_height,
                      int cell_width, int cell_height, CellFrame& frame) {
  const std::array<uint32_t, 16> colours = PaletteColours(screen);
  OverlayTexts(
      screen, frame,
      [&](int x, int y) {
        return std::pair<int, int>{x * picture_width / kCanvasWidth / cell_width,
                                   y * picture_height / kCanvasHeight / cell_height};
      },
      colours[kTextColour], colours[kBackgroundColour]);
}

MosaicCells::~MosaicCells() {
  if (drawer_ != nullptr) entries_->release(drawer_);
}

void MosaicCells::SetCodeset(const TerminalCodeset& codeset) {
  all_blocks_ = codeset.utf8();
  half_blocks_ = codeset.Has(U'\u2580') && codeset.Has(U'\u2584');
  glyphs_.clear();
  for (char32_t glyph = kFirstBlockElement; glyph <= kLastBlockElement; ++glyph) {
    if (codeset.Has(glyph)) glyphs_.push_back(glyph);
  }
  // The drawer is made anew with the new symbols.
  if (drawer_ != nullptr) entries_->release(drawer_);
  drawer_ = nullptr;
}

void MosaicCells::Load() {
  if (entries_ != nullptr) return;
  try {
    entries_ = reinterpret_cast<MosaicDrawerEntriesFunction>(
        LoadModuleEntry("mosaic", kMosaicDrawerEntriesName))();
  } catch (const ModuleLoadError& error) {
    // Its words are those of the terminal display, which cannot show its mosaic without it.
    const std::string detail = error.what();
    switch (error.reason()) {
      case ModuleLoadError::Reason::kLibraryMissing:
        // Passed over as a module that lacks a library, unless it was asked for.
        throw PresenterError("kelto: the terminal display is not available: " + detail,
                             kModuleFailedExitCode, /*passed_over=*/true);
      case ModuleLoadError::Reason::kNotInstalled:
        throw PresenterError("kelto: the terminal display is not installed whole (" + detail +
                                 " is missing beside the program)",
                             kModuleFailedExitCode);
      case ModuleLoadError::Reason::kNotLoadable:
      case ModuleLoadError::Reason::kNoEntry:
        break;
    }
    throw PresenterError("kelto: cannot load the terminal display's mosaic: " + detail,
                         kModuleFailedExitCode);
  }
}

void MosaicCells::Draw(const DisplayState& screen, CellFrame& frame) {
  if (entries_ == nullptr && !load_failed_) {
    try {
      Load();
    } catch (const PresenterError&) {
      load_failed_ = true;
    }
  }
  // A mosaic cell stands for 1 × 2 pixels: the picture is 8 cells wide to 3 high.
  const PixelSize cells = LargestWithin({frame.columns(), frame.rows()}, {8, 3});
  const std::array<uint32_t, 16> colours = PaletteColours(screen);
  const uint32_t paper = colours[kBackgroundColour];
  const std::vector<uint8_t> canvas = CanvasBesideTexts(screen);
  const int columns = std::min(cells.width, frame.columns());
  const int rows = std::min(cells.height, frame.rows());
  if (entries_ != nullptr) {
    if (drawer_ == nullptr) {
      drawer_ = entries_->make(all_blocks_ ? nullptr : glyphs_.data(), glyphs_.size());
    }
    // The picture scaled by nearest neighbour to the pixels chafa weighs for each cell, eight by
    // eight, so that it has nothing left to scale.
    const int width = kMosaicCellPixels * cells.width;
    const int height = kMosaicCellPixels * cells.height;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3));
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
      const size_t row =
          static_cast<size_t>((2 * y + 1) * kCanvasHeight / (2 * height)) * kCanvasWidth;
      for (int x = 0; x < width; ++x) {
        const uint32_t colour =
            colours[canvas[row + static_cast<size_t>((2 * x + 1) * kCanvasWidth / (2 * width))]];
        pixels[at++] = static_cast<uint8_t>(colour >> 16);
        pixels[at++] = static_cast<uint8_t>(colour >> 8);
        pixels[at++] = static_cast<uint8_t>(colour);
      }
    }
    std::vector<MosaicCell> drawn(static_cast<size_t>(cells.width * cells.height));
    entries_->draw(drawer_, pixels.data(), width, height, cells.width, cells.height, drawn.data());
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const MosaicCell& cell = drawn[static_cast<size_t>(row * cells.width + column)];
        frame.At(column, row) =
            Cell::Text(cell.glyph, cell.ink < 0 ? paper : static_cast<uint32_t>(cell.ink),
                       cell.paper < 0 ? paper : static_cast<uint32_t>(cell.paper));
      }
    }
  } else {
    const auto colour_at = [&](int x, int y) {
      return colours[canvas[static_cast<size_t>(y * kCanvasWidth + x)]];
    };
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const int x = (2 * column + 1) * kCanvasWidth / (2 * cells.width);
        const uint32_t upper = colour_at(x, (4 * row + 1) * kCanvasHeight / (4 * cells.height));
        const uint32_t lower = colour_at(x, (4 * row + 3) * kCanvasHeight / (4 * cells.height));
        frame.At(column, row) =
            half_blocks_ ? Cell::Blocks(upper, lower) : Cell::Text(U' ', upper, upper);
      }
    }
  }
  OverlayTexts(
      screen, frame,
      [&cells](int x, int y) {
        return std::pair<int, int>{x * cells.width / kCanvasWidth,
                                   y * cells.height / kCanvasHeight};
      },
      colours[kTextColour], paper);
}

}  // namespace kelto
