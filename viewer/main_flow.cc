/*
 * Runs the viewer from its start screen into a loop with no exit of its own: each pass loads the
 * next block into state_, draws it from there, waits for a key and clears the screen. A run error
 * raised once the trap is armed goes to the handler, which prints the end message and ends the
 * program. Each StatementCheck comes before its step and passes the location that names it.
 */
#include "viewer/main_flow.h"

#include <array>

#include "viewer/block_loader.h"
#include "viewer/block_renderer.h"
#include "viewer/code_locations.h"

namespace kelto {
namespace {

constexpr Int16 kDefaultClear = -1;
constexpr Int16 kCompanionFile = 2;
constexpr Int16 kDefaultRecordLength = -1;
constexpr Int16 kSequentialInput = 1;
constexpr Int16 kOneKey = 1;
constexpr Int16 kKeyboard = 0x7FFF;

// One string item, no question mark, a line end after the answer.
constexpr std::array<uint8_t, 4> kFileNameFormat = {0x02, 0x00, input_format::kNoQuestionMark,
                                                    input_format::kString};

}  // namespace

void MainFlow::Run() {
  // Start: the trap is not armed yet, so a failure here ends with the error report.
  services_.StatementCheck(location::kStartBlockNumber);
  // One below the first block, since the loop counts up before it loads: the first page is block
  // 1.
  state_.block_number = 0;

  services_.StatementCheck(location::kStartScreen);
  services_.ClearScreen(kDefaultClear);
  services_.LocateCursor(Int16(1), Int16(23));
  services_.PrintText("Hit CTRL + C at any time to Quit!");

  services_.StatementCheck(location::kInputFileName);
  services_.InputLine("Enter File Name: ", kFileNameFormat, state_.file_name);

  // Opened, never read; the first page's close-all closes it.
  services_.StatementCheck(location::kOpenCompanion);
  services_.OpenFile("standard.nam", kCompanionFile, kDefaultRecordLength, kSequentialInput);

  for (;;) {
    services_.StatementCheck(location::kArmTrap);
    // The handler captures this, so the MainFlow must outlive the armed trap.
    services_.ArmErrorTrap([this] { EndOfFileHandler(); });

    services_.StatementCheck(location::kNextBlock);
    ++state_.block_number;

    services_.StatementCheck(location::kLoadBlock);
    // Block 59 has 58 × 572 = 33176 bytes before it, more than the 32767 an Int16 holds, so its
    // position overflows in here and the handler takes over before that block is drawn.
    BlockLoader(services_, state_);

    services_.StatementCheck(location::kRenderBlock);
    BlockRenderer(services_, state_);

    services_.StatementCheck(location::kPagePrompt);
    services_.LocateCursor(Int16(23), Int16(23));
    services_.PrintText("Press any key to Continue: ");

    services_.StatementCheck(location::kPageKey);
    state_.key_reply = services_.ReadKey(kOneKey, kKeyboard);
    services_.ClearScreen(kDefaultClear);

    services_.StatementCheck(location::kNextPage);
  }
}

void MainFlow::EndOfFileHandler() {
  services_.StatementCheck(location::kHandlerClear);
  services_.ClearScreen(kDefaultClear);

  services_.StatementCheck(location::kHandlerMessage);
  services_.PrintText("End of File!!");

  services_.StatementCheck(location::kHandlerEnd);
  services_.EndProgram();
}

}  // namespace kelto
