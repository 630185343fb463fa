#include "host/web/page_runs.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include "host/web/page_streams.h"
#include "services/display/screen_watcher.h"
#include "services/errors/startup_facts.h"
#include "services/files/host_dos_form.h"
#include "services/keyboard/keyboard_hook.h"
#include "services/machine.h"
#include "services/run_time.h"
#include "viewer/block_renderer.h"
#include "viewer/main_flow.h"
#include "viewer/viewer_state.h"

namespace kelto {

// One run: what `kelto` has from its start to its end, and the pages it waits at.
struct PageRuns::Run final : ScreenWatcher {
  Run(PageRuns& runs, const std::optional<WorkingDirectory>& working, const std::string& typed_name)
      : runs(runs), run_time(Machine{streams, runs.drive_, runs.printer_}) {
    run_time.set_screen_watcher(this);
    run_time.files().SetWorkingDirectory(working);
    if (!typed_name.empty()) run_time.line_input().TypeAhead(typed_name + '\r');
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
    runs.pages_shown_.fetch_add(1, std::memory_order_acq_rel);
  }
  void StartModeAboutToBeRestored(const DisplayState&) override {}

  PageRuns& runs;
  PageStreams streams;
  RunTime run_time;
  MainFlow main_flow{run_time};
  KeyboardDevice keyboard{run_time.keyboard_state()};
  StartupFacts facts;
};

PageRuns::PageRuns() {
  drive_.tree().Add(std::string(kFolder) + "/standard.nam");
  drive_.tree().SetWorkingDirectory(kFolder);
  // No printer is attached: the echo finds none, as on a PC without one.
  printer_.open_error = ENOENT;
}

PageRuns::~PageRuns() = default;

const DisplayState& PageRuns::Screen() const {
  return current_->run_time.display_state();
}

std::string PageRuns::typed_name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return typed_name_;
}

std::string PageRuns::viewed_name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewed_name_;
}

std::string PageRuns::PutOnDrive(const PickedFile& file) {
  // A name the host's file systems would refuse is kept with its refused characters replaced.
  std::string name = file.name.empty() ? std::string("unnamed") : file.name;
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name == "." || name == "..") name = "_" + name;
  const std::string path = std::string(kFolder) + "/" + name;
  drive_.tree().Add(path, HostKind::kRegular, file.bytes);
  // It lies in the current directory, so its name there is the last component of its DOS form.
  const std::string form = DosFormOf(drive_.tree(), path);
  return form.substr(form.rfind('\\') + 1);
}

void PageRuns::Serve() {
  for (;;) {
    std::optional<PickedFile> file;
    int pages_to_measure = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      asked_.wait(lock, [this] { return next_.has_value() || pages_to_measure_ > 0; });
      // A measure comes first; a run asked for as well waits for the next turn.
      pages_to_measure = std::exchange(pages_to_measure_, 0);
      if (pages_to_measure == 0) {
        file = std::move(*next_);
        next_.reset();
      }
    }
    if (pages_to_measure > 0) {
      DrawPages(pages_to_measure);
      continue;
    }
    // No run goes on: the drive is this thread's.
    const std::string typed = file ? PutOnDrive(*file) : std::string();
    auto run = std::make_unique<Run>(*this, ReadWorkingDirectory(drive_.tree()), typed);
    std::unique_ptr<Run> ended;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended = std::exchange(current_, std::move(run));
      typed_name_ = typed;
      viewed_name_.clear();
      pages_shown_.store(0, std::memory_order_release);
      running_.store(true, std::memory_order_release);
    }
    runs_begun_.fetch_add(1, std::memory_order_acq_rel);
    ended.reset();
    // A later run asked for meanwhile ends this one at once.
    if (std::lock_guard<std::mutex> lock(mutex_); next_) {
      current_->keyboard.RequestTermination(SIGTERM);
    }
    current_->Go();
    running_.store(false, std::memory_order_release);
    runs_ended_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void PageRuns::Start(std::optional<PickedFile> file) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = std::move(file);
    if (current_ && running_.load(std::memory_order_acquire)) {
      current_->keyboard.RequestTermination(SIGTERM);
    }
  }
  asked_.notify_one();
}

void PageRuns::MeasurePages(int pages) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    page_time_ns_.store(0, std::memory_order_relaxed);
    pages_to_measure_ = pages;
    if (current_ && running_.load(std::memory_order_acquire)) {
      current_->keyboard.RequestTermination(SIGTERM);
    }
  }
  asked_.notify_one();
}

void PageRuns::DrawPages(int pages) {
  MemoryStandardStreams streams({}, true, true);
  MemoryDosDrive drive;
  MemoryPrinterPort printer;
  RunTime run_time(Machine{streams, drive, printer});
  std::chrono::steady_clock::duration took{};
  // Start-up chooses the arithmetic; the pages are then drawn outside the main flow.
  run_time.Run(StartupFacts{}, [&] {
    ViewerState state;
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < pages; ++page) {
      for (int16_t i = 1; i <= kBlockSize; ++i) state.cell_values[i] = static_cast<float>(i % 256);
      BlockRenderer(run_time, state);
    }
    took = std::chrono::steady_clock::now() - start;
    run_time.EndProgram();
  });
  page_time_ns_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() / pages,
                      std::memory_order_release);
}

void PageRuns::Strike(std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!current_ || !running_.load(std::memory_order_acquire)) return;
  for (const uint8_t byte : bytes) current_->keyboard.Strike(byte);
}

}  // namespace kelto
