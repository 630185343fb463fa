// Scancode bytes of any kind through the keyboard hook and the BIOS, with the program taking
// the hook's requests and keys in between: the requests are single flags, the buffer never
// holds more than sixteen keys, the break key never reaches it, and every key in it
// is one the keyboard read can sort or drop.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>

#include "fuzz/fuzz_check.h"
#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/edit_key.h"
#include "services/keyboard/keyboard_hook.h"
#include "services/keyboard/keyboard_state.h"

namespace {

void CheckRequest(const std::atomic<uint8_t>& request) {
  KELTO_FUZZ_CHECK(request.load() <= 1);
}

// The program's side of a poll, as KeyPoll takes the requests, without the wait of a pause
// (this test has no second thread to resume it): a pause request toggles the state directly.
void TakeRequests(kelto::KeyboardState& state) {
  while (state.pending.exchange(0) != 0) {
    if (state.echo_request.exchange(0) != 0) {
      state.printer_echo = !state.printer_echo;
    } else if (state.pause_request.exchange(0) != 0) {
      state.paused = !state.paused;
      state.hook_paused.store(state.paused);
    } else if (state.break_request.exchange(0) != 0) {
      state.paused = false;
      state.hook_paused.store(false);
    } else {
      break;
    }
    state.pending.store(1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  kelto::KeyboardState state;
  const bool installed = input.ConsumeBool();
  const auto functions =
      input.ConsumeBool() ? kelto::KeyboardFunctions::kEnhanced : kelto::KeyboardFunctions::kPlain;
  state.hook_installed.store(installed);
  const bool network = input.ConsumeBool();
  kelto::KeyboardDevice device(state, network);

  int buffered = 0;
  while (input.remaining_bytes() > 0) {
    const uint8_t action = input.ConsumeIntegral<uint8_t>();
    if (action < 200) {
      device.Strike(input.ConsumeIntegral<uint8_t>());
    } else if (action < 230) {
      TakeRequests(state);
    } else {
      const std::optional<kelto::Key> key = kelto::TakeBiosKey(state.buffer, functions);
      if (key) {
        // The hook swallows the break key; only without it (or through a DOS network's
        // Ctrl+Alt+Break) does the BIOS store its marker.
        if (installed && !network) KELTO_FUZZ_CHECK(!(key->character == 0 && key->scan == 0));
        (void)kelto::ClassifyKey(*key);
        (void)kelto::HasCharacterCode(*key);
      }
    }
    CheckRequest(state.break_request);
    CheckRequest(state.pause_request);
    CheckRequest(state.echo_request);
    CheckRequest(state.pending);
  }
  while (state.buffer.Pop()) ++buffered;
  KELTO_FUZZ_CHECK(buffered <= static_cast<int>(kelto::KeyBuffer::kCapacity));
  return 0;
}
