// A stack of its own for the signal handlers of the thread that makes it, so that a crash
// handler still runs when the thread has used up its own stack (a runaway recursion), and can
// set the terminal back. A thread that has one already (a sanitizer's) keeps it.
#pragma once

#include <cstddef>

namespace kelto {

class SignalStack {
 public:
  SignalStack();
  ~SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  void* memory_ = nullptr;
  size_t size_ = 0;
};

}  // namespace kelto
