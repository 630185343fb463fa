#include "viewer/block_loader.h"

#include "viewer/code_locations.h"

namespace kelto {
namespace {

constexpr Int16 kViewedFile = 1;
constexpr Int16 kDefaultRecordLength = -1;
constexpr Int16 kBinaryMode = 32;
constexpr Int16 kBlank = 32;

// The passes of the fill loop from fill_index on, while nothing is pending and the whole block
// is there: none of a pass's steps can then raise an error (its index lies within the buffer and
// the array), so its check records its step only where it has a request to take, as the
// renderer's quiet paths do, and the next step after the loop records its own. The loop goes on
// pass by pass from the check that found a request.
void FillQuietly(Services& services, ViewerState& state) {
  if (state.block_buffer.size() != static_cast<size_t>(kBlockSize)) return;
  int index = state.fill_index.value();
  for (; index <= kBlockSize && services.NothingPending(); ++index) {
    state.cell_values[static_cast<int16_t>(index)] =
        static_cast<float>(CodeAt(state.block_buffer, static_cast<size_t>(index) - 1));
  }
  state.fill_index = static_cast<int16_t>(index);
}

}  // namespace

void BlockLoader(Services& services, ViewerState& state) {
  services.StatementCheck(location::kLoaderOpen);
  services.OpenFile(state.file_name, kViewedFile, kDefaultRecordLength, kBinaryMode);

  // The blanks only give the buffer its length; the read overwrites every one of them.
  services.StatementCheck(location::kLoaderFillBlanks);
  state.block_buffer = StringOfCopies(kBlockSize, kBlank);

  services.StatementCheck(location::kLoaderRead);
  state.block_position = (state.block_number - 1) * kBlockSize + 1;
  services.ReadAt(kViewedFile, state.block_position.ToLong(), state.block_buffer, 0);

  services.StatementCheck(location::kLoaderClose);
  services.CloseAllFiles({});

  services.StatementCheck(location::kLoaderFillLoop);
  // A 16-bit integer converts exactly in either arithmetic, so the processor's conversion gives
  // the value that the chosen one would.
  state.fill_index = 1;
  FillQuietly(services, state);
  for (; state.fill_index <= kBlockSize; ++state.fill_index) {
    services.StatementCheck(location::kLoaderFillPass);
    const Int16 code = CodeAtPosition(state.block_buffer, state.fill_index);
    state.cell_values[state.fill_index] = static_cast<float>(code.value());
  }
}

}  // namespace kelto
