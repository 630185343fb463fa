#include "host/web/page_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

#include "app/dos_start.h"
#include "host/web/page_streams.h"
#include "services/display/screen_watcher.h"
#include "services/errors/startup_facts.h"
#include "services/keyboard/keyboard_hook.h"
#include "services/run_time.h"
#include "viewer/main_flow.h"

namespace kelto {
namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// One run: what `kelto` has from its start to its end, and the pages it waits at.
struct PageRuns::Run final : ScreenWatcher {
  Run(PageRuns& runs, const DosStart& start) : runs(runs) {
    run_time.set_screen_watcher(this);
    ApplyDosStart(start, run_time);
    facts.console_keyboard = true;
  }

  int Go() {
    return run_time.Run(facts, [this] { main_flow.Run(); });
  }

  // On the program thread.
  void KeyWaitBegins(const DisplayState&) override {
    {
      std::lock_guard<std::mutex> lock(runs.mutex_);
      runs.viewed_name_ = main_flow.state().file_name;
    }
    runs.last_page_us_.store(NowUs() - runs.last_key_us_.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
    runs.pages_shown_.fetch_add(1, std::memory_order_acq_rel);
  }
  void StartModeAboutToBeRestored(const DisplayState&) override {}

  PageRuns& runs;
  PageStreams streams;
  RunTime run_time{streams};
  MainFlow main_flow{run_time};
  KeyboardDevice keyboard{run_time.keyboard_state()};
  StartupFacts facts;
};

PageRuns::PageRuns() {
  // The drive's folder is the working directory: the names typed are found in it, and a typed
  // name that no file has is made there, as on a disk.
  mkdir(kFolder, 0777);
  if (chdir(kFolder) != 0) std::perror("kelto: the drive's folder");
  if (FILE* names = std::fopen("standard.nam", "ab")) std::fclose(names);
}

PageRuns::~PageRuns() = default;

const DisplayState& PageRuns::Screen() const {
  return current_->run_time.display_state();
}

std::string PageRuns::viewed_name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewed_name_;
}

void PageRuns::Serve() {
  for (;;) {
    DosStart start;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      asked_.wait(lock, [this] { return next_.has_value(); });
      start.typed_name = *next_;
      next_.reset();
    }
    start.working_directory = ReadWorkingDirectory();
    auto run = std::make_unique<Run>(*this, start);
    std::unique_ptr<Run> ended;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A later run was asked for meanwhile: it is the one to make.
      if (next_) continue;
      ended = std::exchange(current_, std::move(run));
      viewed_name_.clear();
      pages_shown_.store(0, std::memory_order_release);
      running_.store(true, std::memory_order_release);
    }
    // Its files are closed outside the lock: the file system answers on the page's thread,
    // which may be waiting for the lock.
    ended.reset();
    current_->Go();
    running_.store(false, std::memory_order_release);
    runs_ended_.fetch_add(1, std::memory_order_acq_rel);
  }
}

std::string PageRuns::Start(const std::optional<std::string>& file) {
  DosStart start;
  try {
    start = PrepareDosStart(file);
  } catch (const StartRefused& refusal) {
    return refusal.what();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = start.typed_name;
    if (current_ && running_.load(std::memory_order_acquire)) {
      current_->keyboard.RequestTermination(SIGTERM);
    }
  }
  asked_.notify_one();
  return start.typed_name.value_or("");
}

void PageRuns::Strike(std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!current_ || !running_.load(std::memory_order_acquire)) return;
  last_key_us_.store(NowUs(), std::memory_order_relaxed);
  for (const uint8_t byte : bytes) current_->keyboard.Strike(byte);
}

}  // namespace kelto
