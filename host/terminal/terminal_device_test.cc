#include "host/terminal/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "host/process/sanitizers.h"
#include "host/process/signal_stack.h"

namespace kelto {
namespace {

volatile bool stop_recursion = false;

// Uses up the stack.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (stop_recursion) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

// A child on a terminal of its own (a pseudo-terminal) opens it as the program does, and then
// a thread of it overflows its stack.
pid_t StartOverflowingChild(int master, const char* slave_name) {
  const pid_t child = fork();
  if (child != 0) return child;
  close(master);
  setsid();
  const int slave = open(slave_name, O_RDWR);  // the controlling terminal from here on
  if (slave < 0) _exit(100);
  dup2(slave, STDERR_FILENO);  // a sanitizer's report too
  try {
    TerminalDevice terminal;
    terminal.Open();
    terminal.SetRestoreBytes("set back");
    std::thread overflowing([] {
      const SignalStack stack;
      _exit(Recurse(0));
    });
    overflowing.join();
  } catch (...) {
    _exit(101);
  }
  _exit(102);
}

TEST(TerminalDevice, AStackOverflowSetsTheTerminalBack) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  // Kept open here, so that the terminal stays when the child is gone, and its modes can be
  // read.
  const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);

  const pid_t child = StartOverflowingChild(master, slave_name.c_str());
  ASSERT_GT(child, 0);
  // What the child writes is read as it comes (a sanitizer's report is longer than the
  // terminal holds), until it is gone.
  std::string shown;
  fcntl(master, F_SETFL, O_NONBLOCK);
  const auto read_shown = [&] {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(master, buffer, sizeof buffer)) > 0) {
      shown.append(buffer, static_cast<size_t>(got));
    }
  };
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
    read_shown();
    usleep(10'000);
  }
  ASSERT_EQ(ended, child);
  read_shown();
  EXPECT_NE(shown.find("set back"), std::string::npos) << shown;
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
#ifdef KELTO_SANITIZER
  // The sanitizer's own report still comes, and its exit status.
  EXPECT_NE(shown.find("stack-overflow"), std::string::npos) << shown;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
#else
  // The process dies of the signal, as it would have.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
#endif
  close(slave);
  close(master);
}

}  // namespace
}  // namespace kelto
