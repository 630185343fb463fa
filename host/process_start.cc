#include "host/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "host/signal_keys.h"

namespace kelto {
namespace {

void OpenNullOntoIfClosed(int descriptor, int access) {
  if (fcntl(descriptor, F_GETFD) != -1) return;
  const int opened = open("/dev/null", access | O_NOCTTY);
  if (opened < 0 || opened == descriptor) return;
  // The lower numbers were taken already, so this happens only if they were not in order.
  dup2(opened, descriptor);
  close(opened);
}

}  // namespace

void StartProcess() {
  SignalKeys::BlockSignals();
  std::signal(SIGPIPE, SIG_IGN);
  OpenNullOntoIfClosed(STDIN_FILENO, O_RDONLY);
  OpenNullOntoIfClosed(STDOUT_FILENO, O_WRONLY);
  OpenNullOntoIfClosed(STDERR_FILENO, O_WRONLY);
}

}  // namespace kelto
