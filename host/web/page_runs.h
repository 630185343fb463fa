// The program's runs on the page, one after the other on the program thread, each with a run
// time of its own, as each `kelto` started from a prompt has, over one in-memory DOS drive that
// stays while the page is open: standard.nam and every file picked in its folder. The page asks
// for a run (with a picked file, whose DOS name is then typed at the name prompt as `kelto FILE`
// types it), strikes keys and looks at the screen from its own thread. A run asked for while one
// goes on ends that one at once and cleanly, as SIGTERM ends it natively.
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
#include "services/files/memory_dos_drive.h"
#include "services/keyboard/printer_port.h"

namespace kelto {

struct PickedFile {
  std::string name;   // the name it had where it was picked
  std::string bytes;  // what a viewing can show of it
};

class PageRuns {
 public:
  // The drive's folder, the current directory of C:.
  static constexpr const char* kFolder = "/KELTO";

  PageRuns();
  ~PageRuns();

  // On the program thread, for as long as the page is open: each run asked for, in turn.
  [[noreturn]] void Serve();

  // From the page's thread: a new run, with `file` put on the drive and its name typed, or
  // with the name prompt alone.
  void Start(std::optional<PickedFile> file);
  // One key's scancode bytes, one keyboard interrupt each.
  void Strike(std::span<const uint8_t> bytes);
  // Calls `look` with the screen of the run that goes on or ended last, if there was one.
  template <typename Look>
  void WithScreen(Look look) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) look(Screen());
  }
  // How many runs have begun and ended so far; whether one goes on.
  uint32_t runs_begun() const { return runs_begun_.load(std::memory_order_acquire); }
  uint32_t runs_ended() const { return runs_ended_.load(std::memory_order_acquire); }
  bool running() const { return running_.load(std::memory_order_acquire); }
  // The name typed for the current run's file; empty when it began with the prompt alone.
  std::string typed_name();
  // The pages of the current run that have waited for their key so far (the page shown, counted
  // as the screenshots count them), and the name that the viewed file was opened by.
  int32_t pages_shown() const { return pages_shown_.load(std::memory_order_acquire); }
  std::string viewed_name();
  // From the page's thread: ends the run that goes on, then draws `pages` pages on the program
  // thread as bench/page_bench draws them (572 bytes, 54,912 checked pixel writes each, on a run
  // time of its own), and keeps the mean time of one. 0 until it is done.
  void MeasurePages(int pages);
  std::chrono::nanoseconds page_time() const {
    return std::chrono::nanoseconds(page_time_ns_.load(std::memory_order_acquire));
  }

 private:
  struct Run;
  const DisplayState& Screen() const;
  // On the program thread, between runs: the file on the drive, and the name that reaches it.
  std::string PutOnDrive(const PickedFile& file);
  void DrawPages(int pages);

  std::mutex mutex_;
  std::condition_variable asked_;
  std::optional<std::optional<PickedFile>> next_;  // the run asked for
  int pages_to_measure_ = 0;                       // or the measure of a page
  std::unique_ptr<Run> current_;
  std::string typed_name_;
  std::string viewed_name_;
  // Touched by the program thread alone.
  MemoryDosDrive drive_;
  MemoryPrinterPort printer_;
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> runs_begun_{0};
  std::atomic<uint32_t> runs_ended_{0};
  std::atomic<int32_t> pages_shown_{0};
  std::atomic<int64_t> page_time_ns_{0};
};

}  // namespace kelto
