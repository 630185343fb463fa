// The program's runs on the page, one after the other on the program thread, each with a run
// time of its own, as each `kelto` started from a prompt has: the page asks for a run (with a
// file's name typed at the name prompt, as `kelto FILE` types it), strikes keys and looks at the
// screen from its own thread. A run asked for while one goes on ends that one at once and
// cleanly, as SIGTERM ends it natively.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "services/display/display_state.h"

namespace kelto {

class PageRuns {
 public:
  // The drive's folder: standard.nam, and every file picked while the page is open.
  static constexpr const char* kFolder = "/kelto";

  PageRuns();
  ~PageRuns();

  // On the program thread, for as long as the page is open: each run asked for, in turn.
  [[noreturn]] void Serve();

  // From the page's thread. `file` is a path within the drive's folder, or nothing for the
  // name prompt alone. Returns the name typed, or why the file cannot be viewed (a message that
  // begins with "kelto:").
  std::string Start(const std::optional<std::string>& file);
  // One key's scancode bytes, one keyboard interrupt each.
  void Strike(std::span<const uint8_t> bytes);
  // Calls `look` with the screen of the run that goes on or ended last, if there was one.
  template <typename Look>
  void WithScreen(Look look) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) look(Screen());
  }
  // How many runs have ended; whether one goes on.
  uint32_t runs_ended() const { return runs_ended_.load(std::memory_order_acquire); }
  bool running() const { return running_.load(std::memory_order_acquire); }
  // The pages of the current run that have waited for their key so far (the page shown, counted
  // as the screenshots count them), and the name that the viewed file was opened by.
  int32_t pages_shown() const { return pages_shown_.load(std::memory_order_acquire); }
  std::string viewed_name();
  // From the last key struck to the last page's wait for its key.
  std::chrono::microseconds last_page_time() const {
    return std::chrono::microseconds(last_page_us_.load(std::memory_order_relaxed));
  }

 private:
  struct Run;
  const DisplayState& Screen() const;

  std::mutex mutex_;
  std::condition_variable asked_;
  std::optional<std::optional<std::string>> next_;  // the typed name of the run asked for
  std::unique_ptr<Run> current_;
  std::string viewed_name_;
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> runs_ended_{0};
  std::atomic<int32_t> pages_shown_{0};
  std::atomic<int64_t> last_key_us_{0};  // on the steady clock
  std::atomic<int64_t> last_page_us_{0};
};

}  // namespace kelto
