// The keyboard state shared by the keyboard hook (device thread) and the program thread. The
// hook only sets one-byte requests and `pending`; the program takes `pending` with one
// exchange and only then reads and clears the requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "services/keyboard/key_buffer.h"
#include "services/keyboard/wakeup.h"

namespace kelto {

struct KeyboardState {
  // Set by the hook.
  std::atomic<uint8_t> break_request{0};
  std::atomic<uint8_t> pause_request{0};
  std::atomic<uint8_t> echo_request{0};
  std::atomic<uint8_t> pending{0};
  std::atomic<bool> hook_paused{false};  // the hook's copy of Paused
  std::atomic<bool> hook_installed{false};
  // Makes each run of the hook one indivisible step for the program, as an interrupt is: the
  // program takes requests under it, so that a pause toggle never falls between the hook's
  // look at the pause state and the request it leaves. The quiet path of a check never takes it.
  std::mutex hook_mutex;
  // Set by the host when a signal ends the program at once (with pending, so the next check
  // sees it); the signal's number.
  std::atomic<int> termination_signal{0};

  // The program thread's own.
  bool paused = false;  // the poll's copy of Paused
  bool break_flag = false;
  bool printer_echo = false;
  std::optional<Key> waiting_key;  // taken by a non-waiting check, returned first by the next read

  KeyBuffer buffer;
  // Rung by the device thread after it stored a key or set pending.
  Wakeup wakeup;
};

}  // namespace kelto
