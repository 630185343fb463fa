/*
 * Gives the calling thread an alternate signal stack and takes it away again. memory_ is set only
 * once the stack is installed, so the destructor undoes nothing else. sigaltstack acts per thread,
 * so both must run on the same one.
 */
#include "host/process/signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace kelto {

SignalStack::SignalStack() {
  stack_t current = {};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  // Enough for the handler and for a sanitizer's report that runs after it.
  const long minimum = sysconf(_SC_MINSIGSTKSZ);
  // A minimum of 2048 gives 65536 bytes; a sysconf result of -1 counts as 0 and gives the same.
  size_ = std::max<size_t>(minimum > 0 ? static_cast<size_t>(minimum) : 0, 64 * 1024);
  void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = size_;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, size_);
    return;
  }
  memory_ = memory;
}

SignalStack::~SignalStack() {
  if (memory_ == nullptr) return;
  stack_t off = {};
  off.ss_flags = SS_DISABLE;
  // Disabled before the unmapping, or a signal could still start a handler on unmapped memory.
  sigaltstack(&off, nullptr);
  munmap(memory_, size_);
}

}  // namespace kelto
