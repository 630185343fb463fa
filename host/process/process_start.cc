#include "host/process/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "host/process/signal_keys.h"

namespace kelto {
namespace {

void OpenNullOnto(int descriptor, int access) {
  const int opened = open("/dev/null", access | O_NOCTTY);
  if (opened < 0 || opened == descriptor) return;
  // The lower numbers were taken already, so this happens only if they were not in order.
  dup2(opened, descriptor);
  close(opened);
}

}  // namespace

void StartProcess() {
  SignalKeys::BlockSignals();
  // The name that ps, top and the desktop show, also while the program that loads the modules
  // runs under its own file name.
  prctl(PR_SET_NAME, "kelto", 0, 0, 0);
  std::signal(SIGPIPE, SIG_IGN);
  // One look at the three: poll tells a closed descriptor by POLLNVAL, and waits for nothing.
  pollfd streams[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (poll(streams, 3, 0) < 0) return;
  const int access[] = {O_RDONLY, O_WRONLY, O_WRONLY};
  for (int i = 0; i < 3; ++i) {
    if ((streams[i].revents & POLLNVAL) != 0) OpenNullOnto(streams[i].fd, access[i]);
  }
}

}  // namespace kelto
