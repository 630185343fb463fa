/*
 * Plays scripted steps on a second thread, each after AwaitSleeper returns.
 */
#include "services/keyboard/scripted_key_source.h"

#include <csignal>

namespace kelto {

void ScriptedKeySource::StrikeWhenAsleep(std::vector<scan::Bytes> steps) {
  Join();
  // Read before the thread starts, so a sleep that begins before it runs still counts.
  const uint64_t start = state_.wakeup.sleeps();
  thread_ = std::thread([this, start, steps = std::move(steps)] {
    uint64_t seen = start;
    for (const scan::Bytes& step : steps) {
      state_.wakeup.AwaitSleeper(seen);
      seen = state_.wakeup.sleeps();
      if (step.empty()) {
        device_.RequestTermination(SIGTERM);
      } else {
        device_.StrikeAll(step);
      }
    }
  });
}

}  // namespace kelto
