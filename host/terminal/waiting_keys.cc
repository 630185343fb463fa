/*
 * Queues strokes as length-prefixed runs of bytes and hands them to the link as it reports room.
 * Queuing and striking both check the link's flush count first, so keys queued before a flush are
 * not struck after it. Strokes for the hook bypass the queue.
 */
#include "host/terminal/waiting_keys.h"

#include <vector>

#include "services/keyboard/scan_code.h"

namespace kelto {

bool ActsInTheHook(std::span<const uint8_t> stroke) {
  bool ctrl = false;
  for (size_t at = 0; at < stroke.size(); ++at) {
    const uint8_t byte = stroke[at];
    if (byte == scan::kPausePrefix) {
      // With the loop's own step, this passes three bytes: the prefix and two more.
      at += 2;  // the Pause key's own bytes: no Ctrl, no Num Lock
      continue;
    }
    if (byte == scan::kExtendedPrefix) continue;
    const uint8_t code = byte & ~scan::kRelease;
    const bool release = (byte & scan::kRelease) != 0;
    if (code == scan::Make(ScanCode::kCtrl)) {
      ctrl = !release;
    } else if (ctrl && !release &&
               (code == scan::Make(ScanCode::kNumLock) ||
                code == scan::Make(ScanCode::kScrollLock) ||
                code == scan::Make(ScanCode::kKeypadStar))) {
      return true;
    }
  }
  return false;
}

void WaitingKeys::DropWhenFlushed() {
  const uint32_t flushes = link_.TypeAheadFlushes();
  if (flushes == flushes_) return;
  flushes_ = flushes;
  bytes_.clear();
}

void WaitingKeys::Stroke(std::span<const uint8_t> scancodes) {
  // Comes before the append, or a flush already counted would later drop this new stroke too.
  DropWhenFlushed();
  if (ActsInTheHook(scancodes)) {
    link_.StrikeKeys(scancodes);
    return;
  }
  // One byte holds the length, so a stroke must not exceed 255 bytes.
  bytes_.push_back(static_cast<uint8_t>(scancodes.size()));
  bytes_.insert(bytes_.end(), scancodes.begin(), scancodes.end());
}

void WaitingKeys::StrikeWaiting() {
  DropWhenFlushed();
  // The keys of one look at the room: a full buffer's worth.
  std::vector<uint8_t> keys;
  while (!bytes_.empty()) {
    int room = link_.KeyRoom();
    if (room <= 0) return;
    keys.clear();
    // Room is spent per stroke, not per byte, so no stroke is split.
    while (room-- > 0 && !bytes_.empty()) {
      const size_t length = bytes_.front();
      bytes_.pop_front();
      keys.insert(keys.end(), bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(length));
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(length));
    }
    link_.StrikeKeys(keys);
  }
}

}  // namespace kelto
