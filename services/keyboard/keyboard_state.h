// The keyboard state shared by the keyboard hook (device thread) and the program thread. The
// hook only sets one-byte requests and `pending`; the program takes `pending` with one
// exchange and only then reads and clears the requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
  // Ctrl+Break struck by the host before the hook was in place (a SIGINT in the first moments):
  // the installation takes it as the hook would have, so that it is a break and never the
  // BIOS's key.
  std::atomic<bool> break_before_hook{false};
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

  // A host whose keys come faster than the program takes them (a paste) holds them back while
  // the buffer is full, and says so here before it sleeps; the program rings room_bell once it
  // has made room (KeyboardDevice::Room tells the host's side).
  std::atomic<bool> room_wanted{false};
  std::function<void()> room_bell;  // set before the threads start; may be empty
  // Counts the times the program emptied the type-ahead: the keys a host holds back at that
  // moment were typed ahead too.
  std::atomic<uint32_t> type_ahead_flushes{0};

  // On the program thread after it took keys from the buffer, emptied it or changed the pause
  // state (`any_room`): rings a host that waits, once the buffer is half empty, so that it
  // strikes its keys eight at a time rather than one at a time. Either the host sees what was
  // taken (under the buffer's lock) or the pause state (sequentially consistent, as the host's
  // word that it waits), or this sees that it waits.
  void RoomMade(bool any_room = false) {
    if (!room_wanted.load(std::memory_order_seq_cst)) return;
    if (!any_room && buffer.Size() > KeyBuffer::kCapacity / 2) return;
    if (room_wanted.exchange(false, std::memory_order_seq_cst) && room_bell) room_bell();
  }
};

}  // namespace kelto
