/*
 * Runs the real DeviceLoop on the test's own thread against a FakeDevice and checks what reached
 * the device, and when. Most tests are scripted by the `turn` function, which Tend calls after the
 * turn's picture and before the sleep; it changes the screen, sets the next time-out or calls
 * Stop. Stop is noticed at the top of the next turn, which may show a last picture and returns
 * without another Tend.
 */
#include "host/kit/device_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kelto {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::hours;
using std::chrono::milliseconds;

// A device that keeps what the loop did to it; `turn` runs in every Tend, with the turn's count.
class FakeDevice : public LoopDevice {
 public:
  explicit FakeDevice(DeviceLoop& loop) : loop_(loop) {}

  bool HoldsKeys() const override { return holds_keys; }
  bool Stale(Clock::time_point) override { return stale; }
  bool Present(Clock::time_point now, bool changed) override {
    presents.push_back({now, changed});
    // Left set, this would ask for a picture in every turn.
    stale = false;
    return true;
  }
  void Bell() override { bells.push_back(Clock::now()); }
  void Tend(Clock::time_point now) override {
    ++turns;
    if (turn) turn(turns, now);
  }
  bool AddWaits(DeviceWaits& waits) override {
    // `until` stays set from turn to turn: once it has passed, poll() gets a time-out of 0 until
    // the test moves or resets it.
    if (until) waits.Until(*until);
    if (fd >= 0) fd_wait = waits.Add(fd, POLLIN);
    return true;
  }
  void Woken(const DeviceWaits& waits) override {
    woken.push_back(Clock::now());
    // The bell is added first, so this index is 1 once there is a descriptor. The byte is read so
    // that poll() does not report it again.
    if (fd_wait >= 0 && (waits.At(fd_wait).revents & POLLIN) != 0) {
      char byte;
      if (read(fd, &byte, 1) == 1) ++readable;
    }
  }
  void Stop() { loop_.Stop(); }

  struct Shown {
    Clock::time_point at;
    bool changed;
  };
  DeviceLoop& loop_;
  bool holds_keys = false;
  bool stale = false;
  std::optional<Clock::time_point> until;
  int fd = -1;
  int fd_wait = -1;
  int turns = 0;
  int readable = 0;
  std::function<void(int, Clock::time_point)> turn;
  std::vector<Shown> presents;
  std::vector<Clock::time_point> bells;
  std::vector<Clock::time_point> woken;
};

struct LoopCase {
  const char* name;
  bool program_waits;
  bool holds_keys;
  bool last_picture_always;
  bool changed;
  // The pictures shown before Stop, and on it.
  size_t shown_running;
  size_t shown_at_stop;
};

// With a frame of an hour, a change not waited for is only shown on Stop.
TEST(DeviceLoopTest, ShowsAWaitAtOnceAndTheRestOnStop) {
  // In the first case turn 1 shows the change and clears it, so Stop adds nothing. In the third,
  // holds_keys cancels the program's wait, so the change stays pending until Stop: 0 pictures,
  // then 1.
  const LoopCase cases[] = {
      {"a wait is shown at once", true, false, false, true, 1, 0},
      {"a change not waited for waits for its frame", false, false, false, true, 0, 1},
      {"a wait only for held keys is not a wait", true, true, false, true, 0, 1},
      {"nothing changed, nothing shown", true, false, false, false, 0, 0},
      {"the last picture always", false, false, true, false, 0, 1},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_unique<DisplayState>();
    DeviceLoop loop(*screen, {.frame = hours(1), .last_picture_always = c.last_picture_always});
    FakeDevice device(loop);
    device.holds_keys = c.holds_keys;
    screen->changed = c.changed;
    screen->program_waits = c.program_waits;
    size_t shown_running = 0;
    device.turn = [&](int turns, Clock::time_point) {
      // Tend does not run in the turn that returns, so this ends as the count at turn 3, without
      // the picture on Stop.
      shown_running = device.presents.size();
      if (turns == 3) device.Stop();
      device.until = Clock::now();  // turns without a sleep
    };
    loop.Run(device);
    EXPECT_EQ(shown_running, c.shown_running);
    EXPECT_EQ(device.presents.size(), c.shown_running + c.shown_at_stop);
    if (!device.presents.empty()) {
      EXPECT_EQ(device.presents.front().changed, c.changed);
    }
  }
}

// Turn 1 takes the change and sleeps out the 30 ms, turn 2 shows it and calls Stop, and the next
// turn returns.
TEST(DeviceLoopTest, ShowsAChangeAFrameAfterIt) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {.frame = milliseconds(30)});
  FakeDevice device(loop);
  const Clock::time_point start = Clock::now();
  screen->changed = true;
  device.turn = [&](int, Clock::time_point) {
    if (!device.presents.empty()) device.Stop();
  };
  loop.Run(device);
  ASSERT_EQ(device.presents.size(), 1u);
  EXPECT_GE(device.presents[0].at - start, milliseconds(30));
  // The loop slept for it: a turn or two, not a busy wait.
  EXPECT_LE(device.turns, 4);
}

TEST(DeviceLoopTest, OnePictureAFrameHoldsTheNextWaitBack) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {.frame = milliseconds(30), .one_picture_a_frame = true});
  FakeDevice device(loop);
  screen->program_waits = true;
  screen->changed = true;
  device.turn = [&](int turns, Clock::time_point) {
    // No ring comes with this change: the loop wakes by itself, because the first picture moved
    // next_picture_ 30 ms on and the sleep is limited to that moment.
    if (turns == 1) screen->changed = true;  // the next wait at once
    if (device.presents.size() == 2) device.Stop();
  };
  loop.Run(device);
  ASSERT_EQ(device.presents.size(), 2u);
  EXPECT_GE(device.presents[1].at - device.presents[0].at, milliseconds(30));
}

TEST(DeviceLoopTest, StaleDeviceIsShownWithoutAChange) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {.frame = hours(1)});
  FakeDevice device(loop);
  device.stale = true;
  device.turn = [&](int turns, Clock::time_point) {
    if (turns == 2) device.Stop();
    // Nothing else would end this sleep: no change is pending and nobody rings, so without a
    // moment turn 2 would not come.
    device.until = Clock::now();
  };
  loop.Run(device);
  ASSERT_EQ(device.presents.size(), 1u);
  EXPECT_FALSE(device.presents[0].changed);
}

TEST(DeviceLoopTest, RingsTheBellOnceAFrame) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {.frame = milliseconds(40)});
  FakeDevice device(loop);
  device.turn = [&](int turns, Clock::time_point) {
    // Beeps in every early turn, each without a sleep: one sound for all of them, and one more a
    // frame later for those that came after the first.
    if (turns <= 5) {
      ++screen->beeps;
      device.until = Clock::now();
    } else {
      // With the device's time-out gone, beeps still owed have to wake the loop through
      // next_bell_.
      device.until.reset();
    }
    if (device.bells.size() == 2) device.Stop();
  };
  loop.Run(device);
  ASSERT_EQ(device.bells.size(), 2u);
  EXPECT_GE(device.bells[1] - device.bells[0], milliseconds(40));
}

TEST(DeviceLoopTest, WakesForTheDevicesTimeOutAndDescriptor) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {});
  FakeDevice device(loop);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const Clock::time_point start = Clock::now();
  device.until = start + milliseconds(30);
  device.turn = [&](int turns, Clock::time_point) {
    // Turn 1 slept until the time-out. Now the pipe holds a byte before the loop polls it, so
    // poll() returns at once and Woken counts it before turn 3.
    if (turns == 2) {
      device.until.reset();
      device.fd = pipe_fds[0];
      ASSERT_EQ(write(pipe_fds[1], "k", 1), 1);
    }
    if (turns == 3) device.Stop();
  };
  loop.Run(device);
  ASSERT_GE(device.woken.size(), 2u);
  EXPECT_GE(device.woken[0] - start, milliseconds(30));
  EXPECT_EQ(device.readable, 1);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(DeviceLoopTest, StopFromAnotherThreadEndsTheSleep) {
  auto screen = std::make_unique<DisplayState>();
  DeviceLoop loop(*screen, {});
  FakeDevice device(loop);
  screen->changed = true;  // waits for nothing: shown on Stop
  std::thread stopper([&loop] {
    std::this_thread::sleep_for(milliseconds(20));
    loop.Stop();
  });
  // One picture whether the change's frame ends before Stop or not, since showing it clears it.
  // After that only the ring in Stop ends the sleep.
  loop.Run(device);
  stopper.join();
  EXPECT_EQ(device.presents.size(), 1u);
}

}  // namespace
}  // namespace kelto
