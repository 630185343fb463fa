#include "host/posix/process_standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kelto {
namespace {

// /dev/full refuses every write as a full disk does: the failure is noted once, and nothing
// more is tried.
TEST(ProcessStandardStreamsTest, OutputThatCannotBeWrittenIsNotedOnce) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  {
    ProcessStandardStreams streams(STDIN_FILENO, full);
    int failures = 0;
    streams.SetOutputFailedHandler([&failures] { ++failures; });
    EXPECT_EQ(streams.output_error(), 0);
    streams.WriteOutput("Hit CTRL + C at any time to Quit!\r\n");
    streams.FlushOutput();
    streams.WriteOutput("more");
    streams.FlushOutput();
    EXPECT_EQ(streams.output_error(), ENOSPC);
    EXPECT_EQ(failures, 1);
  }
  close(full);
}

// A reader that has gone is no failure of the output: the closed-pipe end, quietly.
TEST(ProcessStandardStreamsTest, ClosedPipeIsNoOutputFailure) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program ignores it: the write then fails with EPIPE
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  {
    ProcessStandardStreams streams(STDIN_FILENO, ends[1]);
    int closed = 0;
    int failures = 0;
    streams.SetOutputClosedHandler([&closed] { ++closed; });
    streams.SetOutputFailedHandler([&failures] { ++failures; });
    streams.WriteOutput("text");
    streams.FlushOutput();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(streams.output_error(), 0);
  }
  close(ends[1]);
}

}  // namespace
}  // namespace kelto
