// The keys read from the terminal, held back while the PC's keyboard buffer is full and struck
// as it frees, in the order they came, so that a paste of any length reaches the program whole.
// The keys that the keyboard hook acts on (Ctrl+Break, the pause, the printer echo) are struck
// at once, ahead of those held back, as the PC's hook takes them before its buffer.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "host/kit/presenter.h"
#include "host/terminal/terminal_keys.h"

namespace kelto {

// Whether the keyboard hook acts on a stroke: Ctrl with Num Lock, with Scroll Lock or Break,
// with PrtSc.
bool ActsInTheHook(std::span<const uint8_t> stroke);

class WaitingKeys final : public Keystrokes {
 public:
  // Held back, the bytes from which no more is read from the terminal: its own queue keeps the
  // rest, and the memory kept here stays bounded whatever is pasted.
  static constexpr size_t kLimit = 1 << 20;

  explicit WaitingKeys(PresenterLink& link) : link_(link), flushes_(link.TypeAheadFlushes()) {}

  // A key decoded: one that the hook acts on is struck now, any other waits its turn.
  void Stroke(std::span<const uint8_t> scancodes) override;
  // Strikes the keys held back, oldest first, as many as the PC has room for, and together;
  // when it has no more room, the presenter is rung once it has.
  void StrikeWaiting();

  bool full() const { return bytes_.size() >= kLimit; }
  bool empty() const { return bytes_.empty(); }

 private:
  // The program emptied its type-ahead: what is held back was typed ahead too.
  void DropWhenFlushed();

  PresenterLink& link_;
  std::deque<uint8_t> bytes_;  // each stroke as its length, then its bytes
  uint32_t flushes_;
};

}  // namespace kelto
