// KeyboardHook: the system's own keyboard interrupt handler. It recognises the break, pause and
// printer-echo keys at the moment they are struck and leaves one-byte requests for KeyPoll;
// every other key goes on to the previous handler (the BIOS). Runs on the device thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/keyboard_state.h"

namespace kelto {

class KeyboardHook {
 public:
  // network_installed: DOS 3 or later answers the network installation check, which lets
  // Ctrl+Alt+Break through to the previous handler. A Linux host has no DOS network.
  KeyboardHook(KeyboardState& state, BiosKeyboard& previous, bool network_installed = false)
      : state_(state), previous_(previous), network_installed_(network_installed) {}

  // One keyboard interrupt with `byte` at the data port.
  void Run(uint8_t byte);

 private:
  void Request(std::atomic<uint8_t>& request);
  void Swallow();

  KeyboardState& state_;
  BiosKeyboard& previous_;
  bool network_installed_;
};

// What the device thread drives: each scancode byte is one keyboard interrupt, taken by the
// hook once it is installed and by the BIOS alone before that and after the end; then the
// program thread is woken, should it sleep waiting for a key or a request.
class KeyboardDevice {
 public:
  explicit KeyboardDevice(KeyboardState& state, bool network_installed = false)
      : state_(state), bios_(state.buffer), hook_(state, bios_, network_installed) {}

  void Strike(uint8_t byte);
  // The bytes of one key, one interrupt each, with no other key's bytes between them.
  template <typename Bytes>
  void StrikeAll(const Bytes& bytes) {
    {
      std::lock_guard<std::mutex> one_key_at_a_time(strike_mutex_);
      for (const uint8_t byte : bytes) Interrupt(byte);
    }
    state_.wakeup.Notify();
  }

  // Ctrl+Break from the host (SIGINT): struck at once once the hook is in place; before that it
  // waits for the hook, which takes it when it is installed, rather than reach the BIOS as a key.
  void StrikeBreak();

  // For a host that holds keys back (device thread): how many keys can be struck now without
  // one being lost: the buffer's free places, or while the hook stands paused and swallows
  // every key, one (a key that resumes, after which the next waits until the program has
  // resumed). Each key of the host stores at most one key in the buffer, and the program only
  // takes keys from it meanwhile. When none can, the state's room_bell is rung once some can.
  int Room();

  // The host asks the program to end at once (SIGTERM, SIGHUP): the program thread ends at
  // its next check or wait, wherever it is.
  void RequestTermination(int signal);

  KeyboardState& state() { return state_; }

 private:
  void Interrupt(uint8_t byte);
  int RoomNow() const;

  KeyboardState& state_;
  BiosKeyboard bios_;
  KeyboardHook hook_;
  // Keys come from more than one host thread (the presenter's, the signals'), but the keyboard
  // raises one interrupt at a time.
  std::mutex strike_mutex_;
};

}  // namespace kelto
