#include "services/keyboard/keyboard_services.h"

#include "services/keyboard/edit_key.h"
#include "services/run_error.h"

namespace kelto {
namespace {

bool IsKeyboard(Int16 file) {
  return file == 0 || file.low_byte() == 0xFF;
}

// What ReadKey gives for a key: its character code untranslated, or code 0 for a key looked up
// by its scan code.
char ReadKeyCharacter(Key key) {
  return HasCharacterCode(key) ? static_cast<char>(key.character) : 0;
}

}  // namespace

// KeyPoll steps 2 to 5: one request at a time by precedence (echo, pause, break), pending set
// again after each, standing still while paused until a key resumes.
void KeyboardServices::TakeRequests() {
  for (;;) {
    EndIfTerminating();
    bool broke = false;
    bool paused_changed = false;
    std::unique_lock<std::mutex> no_interrupt(state_.hook_mutex);
    while (!broke && TakePending()) {
      EndIfTerminating();
      if (state_.echo_request.exchange(0, std::memory_order_relaxed) != 0) {
        state_.printer_echo = !state_.printer_echo;
      } else if (state_.pause_request.load(std::memory_order_relaxed) != 0) {
        state_.paused = !state_.paused;
        // Sequentially consistent, for a host that waits to strike keys (RoomMade).
        state_.hook_paused.store(state_.paused, std::memory_order_seq_cst);
        state_.pause_request.store(0, std::memory_order_seq_cst);
        paused_changed = true;
      } else if (state_.break_request.exchange(0, std::memory_order_relaxed) != 0) {
        state_.break_flag = true;
        // Both copies: a hook left paused would swallow the exit prompt's key for good.
        state_.paused = false;
        state_.hook_paused.store(false, std::memory_order_seq_cst);
        paused_changed = true;
        broke = true;
      } else {
        break;  // nothing found: pending stays 0
      }
      state_.pending.store(1, std::memory_order_release);
    }
    no_interrupt.unlock();
    // A host that holds keys back strikes again: a paused hook takes any key, and a resumed
    // one passes them to the buffer.
    if (paused_changed) state_.RoomMade(/*any_room=*/true);
    if (!state_.paused) return;
    streams_.FlushOutput();  // whoever reads the output sees all of it while the program waits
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
    keys.push_back(ReadKeyCharacter(WaitForKey(/*poll_between=*/false)));
  }
  return keys;
}

bool KeyboardServices::KeyCheck() {
  if (state_.waiting_key) return true;
  const std::optional<Key> key = TakeBiosKey(state_.buffer, functions_);
  state_.RoomMade();  // also after keys the read passed over
  if (!key || !ClassifyKey(*key)) return false;
  state_.waiting_key = key;
  return true;
}

std::optional<Key> KeyboardServices::TakeKey() {
  if (!KeyCheck()) return std::nullopt;
  const Key key = *state_.waiting_key;
  state_.waiting_key.reset();
  return key;
}

Key KeyboardServices::WaitForKey(bool poll_between) {
  for (;;) {
    EndIfTerminating();
    if (std::optional<Key> key = TakeKey()) return *key;
    if (poll_between) StatementCheck();
    streams_.FlushOutput();
    state_.wakeup.WaitUntil([this, poll_between] {
      return !state_.buffer.Empty() || Terminating() ||
             (poll_between && state_.pending.load(std::memory_order_acquire) != 0);
    });
  }
}

void KeyboardServices::WaitForAnyKey() {
  for (;;) {
    EndIfTerminating();
    if (state_.waiting_key) {
      state_.waiting_key.reset();
      return;
    }
    const bool taken = TakeBiosKey(state_.buffer, functions_).has_value();
    state_.RoomMade();
    if (taken) return;
    streams_.FlushOutput();
    state_.wakeup.WaitUntil([this] { return !state_.buffer.Empty() || Terminating(); });
  }
}

void KeyboardServices::FlushTypeAhead() {
  state_.waiting_key.reset();
  state_.buffer.Clear();
  state_.type_ahead_flushes.fetch_add(1, std::memory_order_release);
  state_.RoomMade(/*any_room=*/true);
}

}  // namespace kelto
