// A key source for tests: scancode bytes fed to the keyboard device exactly as the device
// thread feeds them, each byte one keyboard interrupt. Bytes can be struck at once on the
// calling thread, or by a device thread of their own at the moments the program goes to sleep
// waiting (for a key, or paused), so that each moment of the break keys can be reached without
// a window and without timing.
#pragma once

#include <thread>
#include <vector>

#include "services/keyboard/keyboard_hook.h"
#include "services/keyboard/scan_code.h"

namespace kelto {

class ScriptedKeySource {
 public:
  explicit ScriptedKeySource(KeyboardState& state) : state_(state), device_(state) {}
  ~ScriptedKeySource() { Join(); }
  ScriptedKeySource(const ScriptedKeySource&) = delete;
  ScriptedKeySource& operator=(const ScriptedKeySource&) = delete;

  // On the calling thread, at once.
  void Strike(const scan::Bytes& bytes) { device_.StrikeAll(bytes); }

  // On a device thread: each step's bytes are struck once the program sleeps after the keys of
  // the step before (the first step: once it first sleeps after this call). A step that wakes
  // the program for good should be the last. An empty step ends the program as SIGTERM does.
  void StrikeWhenAsleep(std::vector<scan::Bytes> steps);
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  KeyboardDevice& device() { return device_; }

 private:
  KeyboardState& state_;
  KeyboardDevice device_;
  std::thread thread_;
};

}  // namespace kelto
