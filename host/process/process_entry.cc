// The process's first instructions, linked as the program's entry point on x86-64: the signals
// that the signal thread takes are blocked before the C library sets itself up, so that a
// signal that comes while the process starts (a SIGINT, a SIGTERM, a SIGQUIT) waits for that
// thread instead of ending the process at its default action. Without a loader (a static PIE)
// nothing runs before them; linked dynamically, only the loader. The C library's own entry, _start,
// then runs as though the system had started it: every register it reads is as the system left it.
#include <sys/syscall.h>

#include <csignal>
#include <cstdint>

#include "host/process/signal_keys.h"

#if defined(__x86_64__)

// The numbers written into the instructions below.
static_assert(SYS_rt_sigprocmask == 14 && SIG_BLOCK == 0);

namespace kelto {
namespace {

constexpr uint64_t KernelMask() {
  uint64_t mask = 0;
  for (const int signal : SignalKeys::kTakenSignals) mask |= uint64_t{1} << (signal - 1);
  return mask;
}

}  // namespace
}  // namespace kelto

// The kernel's signal set of rt_sigprocmask: a bit for each signal, signal n at bit n - 1.
extern "C" [[gnu::used]] const uint64_t kelto_entry_signal_mask = kelto::KernelMask();

// rt_sigprocmask(SIG_BLOCK, &kelto_entry_signal_mask, NULL, 8). %rdx holds the function that the
// loader wants run at the exit, which _start passes on; the system call leaves every register
// but %rax, %rcx and %r11 as it was, and %r12 carries %rdx across it. A failure changes
// nothing: the program blocks the signals again at its start.
asm(R"(
  .text
  .globl kelto_process_entry
  .type kelto_process_entry, @function
kelto_process_entry:
  .cfi_startproc
  .cfi_undefined rip
  mov %rdx, %r12
  mov $14, %eax
  xor %edi, %edi
  lea kelto_entry_signal_mask(%rip), %rsi
  xor %edx, %edx
  mov $8, %r10d
  syscall
  mov %r12, %rdx
  jmp _start
  .cfi_endproc
  .size kelto_process_entry, . - kelto_process_entry
)");

#endif
