#include "services/keyboard/keyboard_hook.h"

#include "services/keyboard/scan_code.h"

namespace kelto {
namespace {

using scan::Make;

// Keys that the BIOS must still see while the program stands paused, so that its shift state
// stays true.
bool PassedOnWhilePaused(uint8_t code) {
  return code == Make(ScanCode::kCtrl) || code == Make(ScanCode::kLeftShift) ||
         code == Make(ScanCode::kRightShift);
}

// Keys that neither resume nor reach the BIOS while paused.
bool IgnoredWhilePaused(uint8_t code) {
  return code == Make(ScanCode::kKeypad0) || code == Make(ScanCode::kCapsLock) ||
         code == Make(ScanCode::kNumLock) || code == Make(ScanCode::kScrollLock) ||
         code == Make(ScanCode::kAlt);
}

}  // namespace

void KeyboardHook::Run(uint8_t byte) {
  std::lock_guard<std::mutex> interrupt(state_.hook_mutex);
  const uint8_t flags = previous_.shift_flags();
  const bool ctrl = (flags & shift_flag::kCtrl) != 0;
  const bool alt = (flags & shift_flag::kAlt) != 0;
  const bool paused = state_.hook_paused.load(std::memory_order_acquire);
  uint8_t code = byte;

  if (byte != scan::kExtendedPrefix && byte != scan::kPausePrefix) {
    // Echo key: Ctrl+PrtSc asks for the printer echo and still goes on as a key.
    if (ctrl && byte == Make(ScanCode::kKeypadStar)) Request(state_.echo_request);
    // While paused a release counts like a press; the BIOS still gets the byte as it came.
    if (paused) code &= static_cast<uint8_t>(~scan::kRelease);
    if (ctrl && code == Make(ScanCode::kNumLock)) {
      if (!alt && !paused) Request(state_.pause_request);
      Swallow();
      return;
    }
    if (ctrl && code == Make(ScanCode::kScrollLock)) {
      if (!alt) {
        // The break key resumes a paused program instead of breaking it.
        Request(paused ? state_.pause_request : state_.break_request);
        Swallow();
        return;
      }
      if (!network_installed_) {
        Swallow();
        return;
      }
    }
  }

  if (paused) {
    if (IgnoredWhilePaused(code)) {
      Swallow();
      return;
    }
    if (!PassedOnWhilePaused(code)) {
      Request(state_.pause_request);  // any other key resumes, and is not seen
      Swallow();
      return;
    }
  }
  previous_.HandleByte(byte);
}

void KeyboardHook::Request(std::atomic<uint8_t>& request) {
  request.store(1, std::memory_order_relaxed);
  state_.pending.store(1, std::memory_order_release);
}

void KeyboardHook::Swallow() {
  // A swallowed key is acknowledged to the keyboard here and never reaches the BIOS.
  state_.pending.store(1, std::memory_order_release);
}

void KeyboardDevice::Strike(uint8_t byte) {
  {
    std::lock_guard<std::mutex> one_interrupt_at_a_time(strike_mutex_);
    Interrupt(byte);
  }
  state_.wakeup.Notify();
}

void KeyboardDevice::Interrupt(uint8_t byte) {
  if (state_.hook_installed.load(std::memory_order_acquire)) {
    hook_.Run(byte);
  } else {
    bios_.HandleByte(byte);
  }
}

int KeyboardDevice::RoomNow() const {
  if (state_.hook_installed.load(std::memory_order_seq_cst) &&
      state_.hook_paused.load(std::memory_order_seq_cst)) {
    // A key struck now would resume; the next one must wait until the program has resumed,
    // or the paused hook would swallow it too.
    return state_.pause_request.load(std::memory_order_seq_cst) == 0 ? 1 : 0;
  }
  return static_cast<int>(KeyBuffer::kCapacity - state_.buffer.Size());
}

int KeyboardDevice::Room() {
  if (const int room = RoomNow(); room > 0) return room;
  // Said before the second look, as RoomMade looks at it after the program's change.
  state_.room_wanted.store(true, std::memory_order_seq_cst);
  return RoomNow();  // room made meanwhile: at worst the bell rings once more than needed
}

void KeyboardDevice::StrikeBreak() {
  if (!state_.hook_installed.load(std::memory_order_seq_cst)) {
    state_.break_before_hook.store(true, std::memory_order_seq_cst);
    // The installation either comes after this and takes the break, or came before it and did
    // not see it: then it is struck here, unless the installation took it meanwhile.
    if (!state_.hook_installed.load(std::memory_order_seq_cst)) return;
    if (!state_.break_before_hook.exchange(false, std::memory_order_seq_cst)) return;
  }
  StrikeAll(scan::CtrlBreak());
}

void KeyboardDevice::RequestTermination(int signal) {
  state_.termination_signal.store(signal, std::memory_order_relaxed);
  state_.pending.store(1, std::memory_order_release);
  state_.wakeup.Notify();
}

}  // namespace kelto
