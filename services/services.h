// The contract between the viewer and the run-time services: every operation the viewer may
// call, with its arguments in the order the viewer passes them. Each either completes or throws
// a RunError before it returns; none hands back a status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "services/display/pixel_write.h"
#include "services/floating_point.h"
#include "services/int16.h"
#include "services/keyboard/keyboard_state.h"
#include "services/run_error.h"
#include "services/values.h"

namespace kelto {

// Where a step of the viewer stands, for the error report: a segment and an offset, each shown
// as four hexadecimal digits. Each step passes its own fixed value to StatementCheck.
struct CodeLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
  constexpr bool operator==(const CodeLocation&) const = default;
};

// A step of the main flow to which control passes when a trapped error occurs. It runs at the
// main flow's own level: whatever operation was running when the error came is abandoned.
using Handler = std::function<void()>;

// The flag bits and type codes of an input format record (bytes 0-1 item count + 1, low byte
// first; byte 2 flags; then one type code per item).
namespace input_format {
inline constexpr uint8_t kNoQuestionMark = 0x01;
inline constexpr uint8_t kNoLineEnd = 0x02;
inline constexpr uint8_t kString = 3;
}  // namespace input_format

class Services;

// The quiet paths of the two operations that run before and for every pixel, taken inline by
// the caller so that a page costs little more than its pixel stores. A run time that has them
// fills in the lanes; whatever a lane cannot settle goes on to the whole operation.
struct QuietLanes {
  inline void StatementCheck(Services& services, CodeLocation where) const;
  inline void SetPixel(Services& services, Int16 x, Int16 y, Int16 colour) const;
  inline bool NothingPending() const;
  template <CellRowShape kShape>
  [[gnu::always_inline]] inline int SetPixelCells(int32_t left_x, int32_t y,
                                                  const Int16* colours) const;

  CodeLocation* step = nullptr;  // the error state's record of the step now running
  // The keyboard hook's pending flag; the run time keeps it set while the hook is not in.
  const std::atomic<uint8_t>* pending = nullptr;
  DisplayState* display = nullptr;
};

class Services {
 public:
  virtual ~Services() = default;

  // Display.
  // Codes -1 and 0 clear text and canvas, 1 the canvas, 2 the text window; others: error 5.
  virtual void ClearScreen(Int16 code) = 0;
  // An absent row or column keeps its current value; one out of range is error 5.
  virtual void LocateCursor(std::optional<Int16> row, std::optional<Int16> column) = 0;
  // The text at the cursor, moved to a new line first when it does not fit, then a line end.
  virtual void PrintText(const CountedString& text) = 0;
  virtual void SetScreenMode(Int16 mode) = 0;
  // Error 5 in the text mode; colours above 15 draw as 15; points off the canvas are dropped.
  void SetPixel(Int16 x, Int16 y, Int16 colour) { lanes_.SetPixel(*this, x, y, colour); }

  // Keyboard. File 0 or any number whose low byte is FFh means the keyboard.
  virtual CountedString ReadKey(Int16 count, Int16 file) = 0;
  // Takes any request that the keyboard hook has left; a break ends the program here and does
  // not return. `where` is the step about to run, named in a report of an error it raises.
  void StatementCheck(CodeLocation where) { lanes_.StatementCheck(*this, where); }
  // True when a StatementCheck now would find no request to take, and so would only record its
  // step: for a caller whose steps up to its next recorded check can raise no error, and so
  // need no record. False wherever the quiet path is not to be had.
  bool NothingPending() const { return lanes_.NothingPending(); }
  // The quiet path of a row of blocks of kShape.columns × kShape.rows pixels, each in its own
  // colour, each written column by column and each column from the top, the blocks in groups
  // from the left and within a group from the right (see DrawCellRow): group g's
  // block i at (left_x + (g * cells + cells - 1 - i) * columns, y) in colours[g * cells + i].
  // Each write is preceded by its own check, and each block and each group by the shape's
  // checks before and followed by its checks after, of steps that can raise no error; none
  // records its step. Returns how many of those checks found nothing to take: exactly the
  // writes before the one that found a request are drawn, and the caller makes that check and
  // goes on from it. None at all where the row is not wholly on a graphics canvas.
  template <CellRowShape kShape>
  [[gnu::always_inline]] int SetPixelCellsQuietly(int32_t left_x, int32_t y, const Int16* colours) {
    return lanes_.SetPixelCells<kShape>(left_x, y, colours);
  }

  // Files. The mode word's low byte is the mode code (1 input, 32 binary); record length -1
  // is the default.
  virtual void OpenFile(const CountedString& name, Int16 file_number, Int16 record_length,
                        Int16 mode_word) = 0;
  // Reads at a 1-based byte position into target; size 0 reads as many bytes as the target is
  // long. Bytes at or past the end of the file arrive as code 0 and the target keeps its length.
  virtual void ReadAt(Int16 file_number, int32_t position, CountedString& target, Int16 size) = 0;
  // An empty list closes every open file.
  virtual void CloseAllFiles(std::span<const Int16> file_numbers) = 0;

  // Errors and the end.
  // Arming again with the same handler changes nothing else.
  virtual void ArmErrorTrap(Handler handler) = 0;
  [[noreturn]] virtual void EndProgram() = 0;

  // Line input: shows the prompt, edits one line and stores it into target only once an answer
  // fits the format (a record of input_format bytes).
  virtual void InputLine(const CountedString& prompt, std::span<const uint8_t> format,
                         CountedString& target) = 0;

  // The single-precision arithmetic chosen at start-up.
  virtual const FloatingPoint& Arithmetic() const = 0;

 protected:
  friend struct QuietLanes;
  // The whole of the two operations, for whatever their quiet paths cannot settle.
  virtual void FullStatementCheck(CodeLocation where) = 0;
  virtual void FullSetPixel(Int16 x, Int16 y, Int16 colour) = 0;

  void SetQuietLanes(const QuietLanes& lanes) { lanes_ = lanes; }

 private:
  QuietLanes lanes_;
};

void QuietLanes::StatementCheck(Services& services, CodeLocation where) const {
  if (step != nullptr) {
    *step = where;
    if (pending->load(std::memory_order_relaxed) == 0) return;
  }
  services.FullStatementCheck(where);
}

void QuietLanes::SetPixel(Services& services, Int16 x, Int16 y, Int16 colour) const {
  if (display != nullptr && SetPixelQuietly(*display, x, y, colour)) return;
  services.FullSetPixel(x, y, colour);
}

bool QuietLanes::NothingPending() const {
  return step != nullptr && pending->load(std::memory_order_relaxed) == 0;
}

template <CellRowShape kShape>
int QuietLanes::SetPixelCells(int32_t left_x, int32_t y, const Int16* colours) const {
  if (step == nullptr || display == nullptr || display->mode == kTextMode) return 0;
  if (left_x < 0 || left_x > kCanvasWidth - kShape.width() || y < 0 ||
      y > kCanvasHeight - kShape.rows) {
    return 0;
  }
  const std::atomic<uint8_t>* const flag = pending;
  return DrawCellRow<kShape>(*display, left_x, y, colours,
                             [flag] { return flag->load(std::memory_order_relaxed) != 0; });
}

}  // namespace kelto
