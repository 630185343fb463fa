#include "viewer/block_loader.h"

#include "viewer/code_locations.h"

namespace kelto {
namespace {

constexpr Int16 kViewedFile = 1;
constexpr Int16 kDefaultRecordLength = -1;
constexpr Int16 kBinaryMode = 32;
constexpr Int16 kBlank = 32;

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
  for (state.fill_index = 1; state.fill_index <= kBlockSize; ++state.fill_index) {
    services.StatementCheck(location::kLoaderFillPass);
    const Int16 code = CodeAtPosition(state.block_buffer, state.fill_index);
    state.cell_values[state.fill_index] = static_cast<float>(code.value());
  }
}

}  // namespace kelto
