#include "services/keyboard/keyboard_services.h"

#include "services/run_error.h"

namespace kelto {
namespace {

bool IsKeyboard(Int16 file) {
  return file == 0 || file.low_byte() == 0xFF;
}

}  // namespace

// KeyPoll steps 2 to 5: one request at a time by precedence (echo, pause, break), pending set
// again after each, standing still while paused until a key resumes.
void KeyboardServices::TakeRequests() {
  for (;;) {
    bool broke = false;
    while (!broke && TakePending()) {
      if (state_.echo_request.exchange(0) != 0) {
        state_.printer_echo = !state_.printer_echo;
      } else if (state_.pause_request.exchange(0) != 0) {
        state_.paused = !state_.paused;
        state_.hook_paused.store(state_.paused);
      } else if (state_.break_request.exchange(0) != 0) {
        state_.break_flag = true;
        state_.paused = false;
        broke = true;
      } else {
        break;  // nothing found: pending stays 0
      }
      state_.pending.store(1, std::memory_order_release);
    }
    if (!state_.paused) return;
    state_.wakeup.WaitUntil([this] { return state_.pending.load(std::memory_order_acquire) != 0; });
  }
}

CountedString KeyboardServices::ReadKey(Int16 count, Int16 file) {
  if (count < 0) Raise(ErrorNumber::kIllegalFunctionCall);
  if (count == 0) return {};
  if (!IsKeyboard(file)) {
    // Reading characters from an open file is no part of this system.
    Raise(is_file_open_(file.value()) ? ErrorNumber::kBadFileMode
                                      : ErrorNumber::kBadFileNameOrNumber);
  }
  CountedString keys;
  for (int i = 0; i < count.value(); ++i) {
    if (input_redirected_) {
      const std::optional<uint8_t> byte = streams_.ReadInputByte();
      if (!byte) ends_.EndProgram();
      keys.push_back(static_cast<char>(*byte));
      continue;
    }
    // Keys with a character code give it untranslated; the others give code 0.
    const Key key = WaitForKey(/*poll_between=*/false);
    keys.push_back(static_cast<char>(key.character == 0xE0 ? 0 : key.character));
  }
  return keys;
}

std::optional<Key> KeyboardServices::TakeKey() {
  if (state_.waiting_key) {
    const Key key = *state_.waiting_key;
    state_.waiting_key.reset();
    return key;
  }
  return state_.buffer.Pop();
}

Key KeyboardServices::WaitForKey(bool poll_between) {
  for (;;) {
    if (std::optional<Key> key = TakeKey()) return *key;
    if (poll_between) StatementCheck();
    state_.wakeup.WaitUntil([this, poll_between] {
      return !state_.buffer.Empty() ||
             (poll_between && state_.pending.load(std::memory_order_acquire) != 0);
    });
  }
}

void KeyboardServices::FlushTypeAhead() {
  state_.waiting_key.reset();
  state_.buffer.Clear();
}

}  // namespace kelto
