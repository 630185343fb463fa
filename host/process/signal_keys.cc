#include "host/process/signal_keys.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace kelto {
namespace {

sigset_t TakenSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : SignalKeys::kTakenSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

}  // namespace

void SignalKeys::BlockSignals() {
  const sigset_t set = TakenSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalKeys::SignalKeys(KeyboardDevice& device, std::function<void()> interrupt_input)
    : device_(device), interrupt_input_(std::move(interrupt_input)) {
  // A SIGINT that came while the process started is taken here, before the program thread can
  // put the hook in and get to its first key read: the hook's installation then takes it as
  // the break it is. The signal thread might be scheduled only after that read.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  const timespec now{0, 0};
  if (sigtimedwait(&interrupt, nullptr, &now) == SIGINT) device_.StrikeBreak();
  thread_ = std::thread([this, shared = shared_] { Run(*shared); });
}

SignalKeys::~SignalKeys() {
  (void)Finish();
}

void SignalKeys::Run(Shared& shared) {
  const sigset_t set = TakenSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    // Said before `stopping` is read, as Finish sets `stopping` before it reads this: so either
    // Finish waits for the signal to be taken, or the thread sees that it is to stop.
    shared.taking.store(true);
    if (shared.stopping.load()) return;  // this object may be gone: nothing of it is touched
    if (signal == SIGINT) {
      device_.StrikeBreak();
      std::function<void()> after;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        after = after_break_;
      }
      if (after) after();
      shared.taking.store(false);
      continue;
    }
    if (signal == SIGTSTP || signal == SIGCONT) {
      signal == SIGTSTP ? StopAndGoOn() : Resume();
      shared.taking.store(false);
      continue;
    }
    termination_signal_.store(signal);
    device_.RequestTermination(signal);
    interrupt_input_();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!finished_changed_.wait_for(lock, kGrace, [this] { return finished_; })) {
      if (before_forced_end_) before_forced_end_();
      TakeDefaultAction(signal);
    }
    return;
  }
}

void SignalKeys::Resume() {
  std::function<void()> resume;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    resume = resume_;
  }
  if (resume) resume();
}

void SignalKeys::StopAndGoOn() {
  std::function<void()> suspend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    suspend = suspend_;
  }
  if (suspend) suspend();
  // SIGTSTP's own default action, on this thread alone: the whole process stops, as the shell
  // expects of a job, and goes on here at SIGCONT. In a process group without a shell to
  // continue it (orphaned) the system does not stop it, and it goes on at once.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // The SIGCONT that ended the stop is this one's.
  sigset_t going_on;
  sigemptyset(&going_on);
  sigaddset(&going_on, SIGCONT);
  const timespec now{0, 0};
  sigtimedwait(&going_on, nullptr, &now);
  Resume();
}

int SignalKeys::Finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    finished_changed_.notify_all();
    shared_->stopping.store(true);
    if (!shared_->taking.load()) {
      thread_.detach();  // asleep in sigwait, or about to see `stopping` and return
      return termination_signal_.load();
    }
    // Wakes the sigwait, unless the thread has ended already after a termination signal.
    if (termination_signal_.load() == 0) pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
  }
  return termination_signal_.load();
}

void SignalKeys::TakeDefaultAction(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default action is not to end the process
}

}  // namespace kelto
