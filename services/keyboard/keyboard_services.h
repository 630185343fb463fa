// The keyboard side of the run time: ReadKey, StatementCheck and the KeyPoll that takes the
// keyboard hook's requests at the safe points, and the keyboard read of the line input.
#pragma once

#include <functional>
#include <optional>

#include "services/int16.h"
#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/keyboard_state.h"
#include "services/program_ends.h"
#include "services/standard_streams.h"
#include "services/values.h"

namespace kelto {

class KeyboardServices {
 public:
  // is_file_open answers whether a file number is open, for ReadKey's file argument.
  KeyboardServices(KeyboardState& state, StandardStreams& streams, ProgramEnds& ends,
                   std::function<bool(int)> is_file_open)
      : state_(state), streams_(streams), ends_(ends), is_file_open_(std::move(is_file_open)) {}

  // Set once at start-up: keys come from standard input, byte by byte.
  void SetInputRedirected(bool redirected) { input_redirected_ = redirected; }
  bool input_redirected() const { return input_redirected_; }
  // A PC host has an enhanced keyboard, so the enhanced functions are the default.
  void SetKeyboardFunctions(KeyboardFunctions functions) { functions_ = functions; }

  CountedString ReadKey(Int16 count, Int16 file);

  // The quiet path, taken tens of thousands of times a page, is a few loads and no call out.
  void StatementCheck() {
    KeyPoll();
    if (state_.break_flag) {
      state_.break_flag = false;
      ends_.BreakEnd();
    }
  }

  // A relaxed load that finds nothing pending stands for the exchange: a request set after it
  // is taken by the next poll, as it would be after an exchange.
  void KeyPoll() {
    if (!state_.hook_installed.load(std::memory_order_relaxed)) InstallHook();
    if (state_.pending.load(std::memory_order_relaxed) == 0 && !state_.paused) return;
    TakeRequests();
  }

  // The non-waiting check of the keyboard read: whether a key is there, taken from the BIOS
  // into the waiting key. A key that the read does not know is dropped, and counts as none.
  bool KeyCheck();
  // The keyboard read: takes the waiting key, or nothing when none is there after a check.
  std::optional<Key> TakeKey();
  // The waiting read: sleeps until a key is there. With poll_between, runs KeyPoll and acts on
  // a break as StatementCheck does while it waits (the line input's wait).
  Key WaitForKey(bool poll_between);
  // DOS's key wait without echo: any key the BIOS holds ends it, known to the read or not.
  void WaitForAnyKey();
  void FlushTypeAhead();
  // Pending stays set while the hook is out, so that the quiet path of a check never stands
  // for a poll that would have to put it in.
  void RemoveHook() {
    state_.hook_installed.store(false, std::memory_order_release);
    state_.pending.store(1, std::memory_order_release);
  }

  KeyboardState& state() { return state_; }

 private:
  // Said before the look at a break struck before it, as the host looks at the hook after it
  // said that break: one of the two sees the other (KeyboardDevice::StrikeBreak).
  void InstallHook() {
    state_.hook_installed.store(true, std::memory_order_seq_cst);
    if (state_.break_before_hook.exchange(false, std::memory_order_seq_cst)) {
      state_.break_request.store(1, std::memory_order_relaxed);
      state_.pending.store(1, std::memory_order_release);
    }
  }
  void TakeRequests();
  bool TakePending() { return state_.pending.exchange(0, std::memory_order_acquire) != 0; }
  bool Terminating() const {
    return state_.termination_signal.load(std::memory_order_relaxed) != 0;
  }
  void EndIfTerminating() const {
    if (Terminating()) throw Terminated{};
  }

  KeyboardState& state_;
  StandardStreams& streams_;
  ProgramEnds& ends_;
  std::function<bool(int)> is_file_open_;
  bool input_redirected_ = false;
  KeyboardFunctions functions_ = KeyboardFunctions::kEnhanced;
};

}  // namespace kelto
