// The one screen of the program: the text grid, the 640 × 350 canvas, the palette and the
// cursor. The presenters read it from the device thread while the program thread writes it, so
// every cell and pixel is a relaxed atomic: a presenter may see a half-drawn page, as a real
// display would, but never a data race.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "services/display/relaxed.h"

namespace kelto {

inline constexpr int kTextMode = 0;
inline constexpr int kGraphicsMode = 9;

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 350;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;
inline constexpr int kMaxColumns = 80;
inline constexpr int kMaxRows = 50;

inline constexpr uint8_t kTextAttribute = 0x07;  // light grey on black
inline constexpr uint8_t kTextColour = 15;       // mode 9: white characters
inline constexpr uint8_t kBackgroundColour = 0;  // mode 9: on black

// The EGA default palette of mode 9, as six-bit colour values (bits 0-2 add two thirds of
// blue, green, red; bits 3-5 one third each).
// clang-format off
inline constexpr std::array<uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// clang-format on

// Mode 9 with only 64 KB of display memory: four colours, black, light cyan, light magenta and
// white; the colour numbers above 3 draw as 3.
inline constexpr uint8_t kFourColourLimit = 3;
// clang-format off
inline constexpr std::array<uint8_t, 16> kFourColourPalette = {
    0x00, 0x3B, 0x3D, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
// clang-format on

// The cursor shape as scan lines of a character cell; start above end hides nothing. Aligned as
// one 16-bit word, so that its atomic is lock-free with Clang too, without libatomic.
struct alignas(uint16_t) CursorShape {
  uint8_t start = 6;
  uint8_t end = 7;
  constexpr bool operator==(const CursorShape&) const = default;
};

// The text screen found at start, to be set again at the end, and where its cursor stood.
struct StartMode {
  int mode = kTextMode;
  uint8_t columns = 80;
  uint8_t rows = 25;
  CursorShape cursor;
  uint8_t cursor_row = 1;
  uint8_t cursor_column = 1;
};

// The 640 × 350 colour numbers of mode 9, four bits each and sixteen pixels to a word, so that
// clearing and scrolling move whole words, and a page's picture is as few pages of memory as
// its pixels need. Only the program thread writes; a presenter reads words or pixels, and may
// see some of a word's pixels new and some old, as a real display would. The words are plain
// memory that the system gives zeroed, reached only through atomic references: a page of them
// is taken from the system only when first drawn on, and the rows a viewing never draws cost
// nothing.
class Canvas {
 public:
  Canvas();
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  static constexpr int kPixelsPerWord = 16;
  static constexpr int kBitsPerPixel = 4;
  static constexpr uint64_t kPixelMask = 0xF;

  // The caller has checked the point; colours are 0 to 15. The one writer may load, change and
  // store its word.
  void Set(int x, int y, uint8_t colour) {
    if (colour != 0) NoteDrawn(y, y, x, x);
    const AtomicRef<uint64_t> word(pixels_[WordIndex(x, y)]);
    const int shift = Shift(x);
    const uint64_t kept = word.load(std::memory_order_relaxed) & ~(kPixelMask << shift);
    word.store(kept | ((colour & kPixelMask) << shift), std::memory_order_relaxed);
  }
  // The eight pixels from (x, y) on, x a multiple of eight, in one store: pixel x + i is the
  // four bits i of `pixels`, counted from the low end.
  void SetEight(int x, int y, uint32_t pixels) {
    if (pixels != 0) NoteDrawn(y, y, x, x + 7);
    const AtomicRef<uint64_t> word(pixels_[WordIndex(x, y)]);
    const int shift = Shift(x);
    const uint64_t kept = word.load(std::memory_order_relaxed) & ~(uint64_t{0xFFFFFFFF} << shift);
    word.store(kept | (uint64_t{pixels} << shift), std::memory_order_relaxed);
  }
  // Columns [first_x, last_x] of rows [first_y, last_y] may be drawn on: a caller that writes
  // through slots names them first. Clearing skips what holds colour 0 for certain, such as the
  // rows between a picture and a line of text below it and the columns beside the picture.
  void NoteDrawn(int first_y, int last_y, int first_x, int last_x) {
    const auto first = static_cast<uint8_t>(first_x / kPixelsPerWord);
    const auto last = static_cast<uint8_t>(last_x / kPixelsPerWord);
    for (int y = first_y; y <= last_y; ++y) {
      DrawnWords& drawn = drawn_words_[static_cast<size_t>(y)];
      if (first < drawn.first) drawn.first = first;
      if (last > drawn.last) drawn.last = last;
    }
  }
  // Where pixel (x, y) lies, for a caller that sets a run of pixels: its word and its bits.
  struct Slot {
    uint64_t* word;
    int shift;
  };
  Slot At(int x, int y) { return {&pixels_[WordIndex(x, y)], Shift(x)}; }
  static constexpr int kSlotsPerRow = 640 / kPixelsPerWord;  // from a slot to the one a row below
  // For the one writer, which knows a word from its own last store of it: the word with the
  // slot's pixel set, stored and returned for the next pixel of the same word, so that a run of
  // pixels in one word does not wait for each store to come back.
  static uint64_t Load(Slot slot) {
    return AtomicRef<uint64_t>(*slot.word).load(std::memory_order_relaxed);
  }
  static uint64_t Set(Slot slot, uint64_t word, uint8_t colour) {
    const uint64_t value =
        (word & ~(kPixelMask << slot.shift)) | ((colour & kPixelMask) << slot.shift);
    AtomicRef<uint64_t>(*slot.word).store(value, std::memory_order_relaxed);
    return value;
  }
  // For the one writer: the pixels that `mask` selects (whole pixels) set to those of `pixels`,
  // with a single store, and no load where the mask takes the whole word.
  static void Merge(Slot slot, uint64_t mask, uint64_t pixels) {
    const uint64_t kept = mask == ~uint64_t{0} ? 0 : Load(slot) & ~mask;
    AtomicRef<uint64_t>(*slot.word).store(kept | pixels, std::memory_order_relaxed);
  }
  uint8_t Get(int x, int y) const {
    return static_cast<uint8_t>((WordAt(WordIndex(x, y)) >> Shift(x)) & kPixelMask);
  }
  // The colour numbers of row y, a word at a time, into out[0..639].
  void ReadRow(int y, uint8_t* out) const;
  // Whether rows y and other hold the same colours: most rows of a picture repeat the row above.
  bool RowsAlike(int y, int other) const;
  void FillRows(int first_y, int last_y, uint8_t colour);
  void Fill(uint8_t colour) { FillRows(0, kCanvasHeight - 1, colour); }
  // Moves pixel rows [first_y, last_y] up by `by` rows; the vacated rows are not touched.
  void MoveRowsUp(int first_y, int last_y, int by);

 private:
  static constexpr int kWordsPerRow = kCanvasWidth / kPixelsPerWord;
  static constexpr int kWords = kWordsPerRow * kCanvasHeight;
  static_assert(kSlotsPerRow == kWordsPerRow);
  static_assert(kCanvasWidth % kPixelsPerWord == 0, "rows are whole words");
  static_assert(kPixelsPerWord * kBitsPerPixel == 64);
  static_assert(AtomicRef<uint64_t>::is_always_lock_free);
  // Pixel x of a word is its four bits x % 16, counted from the low end.
  static int WordIndex(int x, int y) { return y * kWordsPerRow + x / kPixelsPerWord; }
  static int Shift(int x) { return (x % kPixelsPerWord) * kBitsPerPixel; }
  uint64_t WordAt(int index) const {
    return AtomicRef<uint64_t>(pixels_[index]).load(std::memory_order_relaxed);
  }
  void StoreWord(int index, uint64_t word) {
    AtomicRef<uint64_t>(pixels_[index]).store(word, std::memory_order_relaxed);
  }
  uint64_t* pixels_;  // kWords of them
  // The words of a row that may hold colour; every other word holds colour 0 alone. None when
  // first lies beyond last. The program thread's own, as every write.
  struct DrawnWords {
    uint8_t first = kWordsPerRow;
    uint8_t last = 0;
  };
  std::array<DrawnWords, kCanvasHeight> drawn_words_{};
};

// A text cell: the character code and its attribute.
struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = kTextAttribute;
  constexpr bool operator==(const TextCell&) const = default;
};

class TextGrid {
 public:
  TextGrid() { Fill(1, kMaxRows, {}); }
  void Set(int row, int column, TextCell cell) {
    const uint16_t packed = Pack(cell);
    if (uniform_[static_cast<size_t>(row - 1)] != packed) {
      uniform_[static_cast<size_t>(row - 1)] = kNotUniform;
    }
    cells_[Index(row, column)].store(packed, std::memory_order_relaxed);
  }
  TextCell Get(int row, int column) const {
    const uint16_t packed = cells_[Index(row, column)].load(std::memory_order_relaxed);
    return {static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>(packed >> 8)};
  }
  void Fill(int first_row, int last_row, TextCell cell);
  // Moves rows [first_row + 1, last_row] to [first_row, last_row - 1]; last_row is not touched.
  void MoveRowsUp(int first_row, int last_row);

 private:
  static int Index(int row, int column) { return (row - 1) * kMaxColumns + (column - 1); }
  static uint16_t Pack(TextCell cell) {
    return static_cast<uint16_t>(cell.character | (cell.attribute << 8));
  }
  std::array<std::atomic<uint16_t>, kMaxColumns * kMaxRows> cells_{};
  // By row: the cell that every one of its cells holds, or kNotUniform; so that filling a row
  // that holds its fill already stores nothing. The program thread's own, as every write.
  static constexpr int32_t kNotUniform = -1;
  std::array<int32_t, kMaxRows> uniform_{};
};

// The sixteen colour values, each readable by the presenter while the program sets them.
class Palette {
 public:
  Palette(const std::array<uint8_t, 16>& values = kDefaultPalette) { *this = values; }  // NOLINT
  Palette& operator=(const std::array<uint8_t, 16>& values) {
    for (size_t i = 0; i < values.size(); ++i) entries_[i] = values[i];
    return *this;
  }
  Relaxed<uint8_t>& operator[](size_t index) { return entries_[index]; }
  uint8_t operator[](size_t index) const { return entries_[index]; }
  std::array<uint8_t, 16> values() const {
    std::array<uint8_t, 16> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = entries_[i];
    return values;
  }
  bool operator==(const std::array<uint8_t, 16>& values) const { return this->values() == values; }

 private:
  std::array<Relaxed<uint8_t>, 16> entries_;
};

// What a presenter is told when the screen changes: it may be asleep, waiting for events.
class ScreenBell {
 public:
  virtual ~ScreenBell() = default;
  // From the program thread; must be cheap and must never block.
  virtual void Ring() = 0;
};

// The characters of a text screen at one moment, in the character set of the PC.
struct TextSnapshot {
  uint8_t rows = 0;  // 0 while none was taken
  uint8_t columns = 0;
  std::array<uint8_t, kMaxRows * kMaxColumns> characters{};
  uint8_t At(int row, int column) const {
    return characters[static_cast<size_t>((row - 1) * kMaxColumns + (column - 1))];
  }
};

// The fields that a presenter reads from the device thread (mode, sizes, cursor, palette, cells,
// pixels) are relaxed atomics; the rest belongs to the program thread alone.
struct DisplayState {
  Relaxed<int> mode = kTextMode;
  Relaxed<uint8_t> columns = 80;
  Relaxed<uint8_t> rows = 25;
  Relaxed<uint8_t> cell_height = kCellHeight;  // pixel rows of a text row in mode 9
  Relaxed<uint8_t> cursor_row = 1;
  Relaxed<uint8_t> cursor_column = 1;  // may be columns + 1: the deferred wrap
  uint8_t window_top = 1;
  uint8_t window_bottom = 24;
  uint8_t text_attribute = kTextAttribute;
  uint8_t text_colour = kTextColour;
  uint8_t background_colour = kBackgroundColour;
  Palette palette;
  uint8_t border = 0;
  bool function_key_line = false;
  bool can_show_graphics = true;     // an EGA or VGA colour display is there for mode 9
  bool display_memory_64kb = false;  // then mode 9 has only four colours
  uint8_t colour_limit = 15;         // the highest colour number drawn in this mode
  Relaxed<bool> cursor_visible = true;
  Relaxed<CursorShape> cursor_shape;
  // While the program waits for a key through ReadKey, the number of that wait, counted from 1;
  // 0 otherwise. The viewer reads one key a page, at its prompt, so it is the page that waits.
  Relaxed<uint16_t> key_wait = 0;
  StartMode start_mode;
  // The text rows as they stood when the start mode was set again at the end, which cleared
  // them: what the screen said last ("End of File!!", a report over a page), for a presenter
  // to leave readable. Written on the program thread as it ends, read by a presenter only once
  // it was told of the end.
  TextSnapshot text_before_restore;

  TextGrid text;  // the characters of mode 0, and of mode 9 as drawn into the canvas
  Canvas canvas;

  // Set after every change that a presenter shows; the presenter takes it with an exchange,
  // through the read-only view it is given. A plain store, so that marking a pixel costs no more
  // than drawing it.
  mutable std::atomic<bool> changed{false};
  // Beeps sounded so far; a presenter rings the bell when it grows.
  std::atomic<uint32_t> beeps{0};
  // Whether the program thread sleeps until a key, a request or the end of a pause: the moment
  // a presenter shows what has been drawn, whole. Set with release before the sleep, so that a
  // presenter that finds it set finds everything drawn before it.
  std::atomic<bool> program_waits{false};
  // Rung when `changed` is set after a presenter took it, when the program begins to wait, and
  // at every beep; null without a presenter. Set before the program thread starts.
  ScreenBell* bell = nullptr;

  // Marks the screen changed, waking the presenter only when it has taken the last change: a
  // load first, so that while nothing has taken the flag the cache line stays shared with it.
  void MarkChanged() {
    if (!changed.load(std::memory_order_relaxed)) {
      changed.store(true, std::memory_order_release);
      if (bell != nullptr) bell->Ring();
    }
  }
  // On the program thread, as it goes to sleep and as it wakes.
  void MarkWaiting(bool waits) {
    program_waits.store(waits, std::memory_order_release);
    if (waits && bell != nullptr) bell->Ring();
  }
};

}  // namespace kelto
