// The program on a thread of its own beside a presenter, which keeps the process's main thread
// as the device thread.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string_view>

#include "host/kit/presenter.h"
#include "host/posix/process_standard_streams.h"
#include "services/keyboard/keyboard_hook.h"

namespace kelto {

// What the presenter may do to the program: strike keys, and end it at once.
class ProgramLink final : public PresenterLink {
 public:
  ProgramLink(KeyboardDevice& keyboard, ProcessStandardStreams& streams)
      : keyboard_(keyboard), streams_(streams) {}

  void StrikeKey(uint8_t scancode) override { keyboard_.Strike(scancode); }
  void StrikeKeys(std::span<const uint8_t> scancodes) override { keyboard_.StrikeAll(scancodes); }
  int KeyRoom() override { return keyboard_.Room(); }
  uint32_t TypeAheadFlushes() override {
    return keyboard_.state().type_ahead_flushes.load(std::memory_order_acquire);
  }
  void EndAtOnce(int exit_code) override {
    int none = -1;
    if (!forced_exit_code_.compare_exchange_strong(none, exit_code)) return;
    // The same clean end as SIGTERM's, with the device's own exit code instead of the signal's.
    keyboard_.RequestTermination(SIGTERM);
    streams_.InterruptInput();
  }

  // The exit code asked for by EndAtOnce, or -1.
  int forced_exit_code() const { return forced_exit_code_.load(); }

 private:
  KeyboardDevice& keyboard_;
  ProcessStandardStreams& streams_;
  std::atomic<int> forced_exit_code_{-1};
};

// A presenter made from its module and opened on this thread. Its module stays loaded while the
// presenter is held.
std::shared_ptr<Presenter> OpenPresenter(std::string_view name, const PresenterSetup& setup);

// Runs `program` on a thread of its own while the presenter runs here, and closes the presenter
// when the program is done. Returns what `program` returned.
int RunBesidePresenter(Presenter& presenter, const std::function<int()>& program);

}  // namespace kelto
