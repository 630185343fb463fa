// Signals as keys. SIGINT is Ctrl+Break struck: its scancodes go through the keyboard hook like
// any key, so it acts only at the safe points. SIGTERM and SIGHUP end the program at once and
// cleanly, and then the process takes the signal's default action, so that the shell sees
// 128 + its number.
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
  // The signals that the signal thread takes.
  static constexpr std::array<int, 3> kTakenSignals{SIGINT, SIGTERM, SIGHUP};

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

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  KeyboardDevice& device_;
  std::function<void()> interrupt_input_;
  std::function<void()> before_forced_end_;
  std::atomic<int> termination_signal_{0};
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace kelto
