// Signals as keys. SIGINT is Ctrl+Break struck: its scancodes go through the keyboard hook like
// any key, so it acts only at the safe points; one that comes before the hook is in place waits
// for it, so that it is a break too and never a key. Every other signal whose default action
// ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU ...) ends the program
// at once and cleanly, and then the process takes the signal's default action, so that the
// shell sees 128 + its number (and a core where the signal leaves one). SIGTSTP from the shell
// sets the device back, stops the process and takes the device again once it goes on; SIGCONT
// alone (after SIGSTOP, which cannot be met) takes it again too.
//
// No handler ever runs in signal context (it could take no lock): the signals stay blocked in
// every thread and one thread of their own takes them with sigwait. That thread is the device
// thread of a run without a window or terminal.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "services/keyboard/keyboard_hook.h"

namespace kelto {

class SignalKeys {
 public:
  // The signals that the signal thread takes: each one whose default action ends the process,
  // but the faults of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the
  // terminal's crash handlers meet those), SIGPIPE (ignored: a closed output is found by the
  // write) and SIGXFSZ (ignored: a file over the limit is found by its write, EFBIG); and the
  // stop and the going on. The real-time signals, which end the process too, are added at run
  // time (their numbers are the C library's).
  static constexpr std::array<int, 17> kTakenSignals{
      SIGINT,  SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
      SIGPROF, SIGSTKFLT, SIGSYS, SIGTRAP, SIGPWR,  SIGIO,   SIGTSTP, SIGCONT};

  // Blocks the signals in the calling thread. Called before any other thread starts, so that
  // every thread inherits the mask.
  static void BlockSignals();

  // interrupt_input makes a read of standard input that waits give up (the program thread may
  // sleep there when SIGTERM comes).
  SignalKeys(KeyboardDevice& device, std::function<void()> interrupt_input);
  ~SignalKeys();
  SignalKeys(const SignalKeys&) = delete;
  SignalKeys& operator=(const SignalKeys&) = delete;

  // Runs on the signal thread just before the process is ended without the program thread
  // (after the grace below): sets a device back that the program could not.
  void SetBeforeForcedEnd(std::function<void()> before) {
    std::lock_guard<std::mutex> lock(mutex_);
    before_forced_end_ = std::move(before);
  }
  // Run on the signal thread after each SIGINT has been struck as Ctrl+Break.
  void SetAfterBreak(std::function<void()> after) {
    std::lock_guard<std::mutex> lock(mutex_);
    after_break_ = std::move(after);
  }
  // Run on the signal thread around a stop: `suspend` sets the device back before the process
  // stops, `resume` takes it again and shows the screen anew once it goes on.
  void SetSuspension(std::function<void()> suspend, std::function<void()> resume) {
    std::lock_guard<std::mutex> lock(mutex_);
    suspend_ = std::move(suspend);
    resume_ = std::move(resume);
  }

  // Called once the program thread is done: stops the signal thread and returns the signal
  // that ended the program, or 0. A signal thread asleep in its wait is not woken and waited
  // for, which would cost more than the rest of the end: it is left to sleep until the process
  // ends, and should a signal wake it before, it returns without touching this object.
  int Finish();

  // Sets the signal's action back to the default and delivers it to the process.
  [[noreturn]] static void TakeDefaultAction(int signal);

  // How long the program thread has to end after SIGTERM or SIGHUP before the process is ended
  // without it (a thread stuck in a host call that no signal interrupts, such as a FIFO opened
  // as the viewed file).
  static constexpr std::chrono::seconds kGrace{3};

 private:
  // What the signal thread keeps even once this object is gone.
  struct Shared {
    std::atomic<bool> stopping{false};
    std::atomic<bool> taking{false};  // a signal has woken the thread, and it is taking it
  };
  void Run(Shared& shared);
  // A stop from the shell: the device set back, the process stopped as SIGTSTP stops it, the
  // device taken again.
  void StopAndGoOn();
  void Resume();

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  KeyboardDevice& device_;
  std::function<void()> interrupt_input_;
  std::function<void()> before_forced_end_;
  std::function<void()> after_break_;
  std::function<void()> suspend_;
  std::function<void()> resume_;
  std::atomic<int> termination_signal_{0};
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace kelto
