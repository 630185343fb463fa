/*
 * Checks the bell by its samples alone, with no sound device. Each test starts a beep, pulls
 * samples through Fill in pieces, and has Measure find the tone's length and pitch in the joined
 * result, so a wave that lost its place between two calls would show.
 */
#include "host/window/pc_speaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelto {
namespace {

// The tone's length in samples and its pitch from its rising edges.
struct Measured {
  size_t length = 0;
  double hertz = 0;
};

Measured Measure(const std::vector<int16_t>& samples, int rate) {
  // A first equal to samples.size() means that no sound has been found yet.
  size_t first = samples.size(), last = 0, rising = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (first == samples.size()) first = i;
    last = i;
    // A tone that begins high counts as an edge too, so a period cut short at the end still adds a
    // whole one.
    if (samples[i] > 0 && (i == 0 || samples[i - 1] <= 0)) ++rising;
  }
  if (first == samples.size()) return {};
  const size_t length = last - first + 1;
  return {length, rising * static_cast<double>(rate) / static_cast<double>(length)};
}

TEST(PcSpeakerTest, TheBellIsASquareWaveAtTheBiossPitchAndLength) {
  for (const int rate : {44100, 48000}) {
    PcSpeaker speaker(rate);
    speaker.Beep();
    std::vector<int16_t> samples(static_cast<size_t>(rate));  // a second, in small pieces
    for (size_t at = 0; at < samples.size(); at += 441) {
      speaker.Fill(samples.data() + at, std::min<size_t>(441, samples.size() - at));
    }
    for (const int16_t sample : samples) {
      EXPECT_TRUE(sample == 0 || sample == PcSpeaker::kAmplitude ||
                  sample == -PcSpeaker::kAmplitude);
    }
    const Measured tone = Measure(samples, rate);
    EXPECT_NEAR(static_cast<double>(tone.length) / rate, 31.0 / 64.0, 1.0 / rate) << rate;
    // The bell lasts about 434.2 periods but has 435 rising edges, so the measure reads about
    // 898.1 Hz against 896.5; the tolerance covers that.
    EXPECT_NEAR(tone.hertz, 1193182.0 / 1331.0, 2.5) << rate;
    EXPECT_FALSE(speaker.sounding());
  }
}

TEST(PcSpeakerTest, ABeepDuringABeepDoesNotStack) {
  PcSpeaker speaker(48000);
  speaker.Beep();
  std::vector<int16_t> samples(48000);
  speaker.Fill(samples.data(), 10000);
  speaker.Beep();
  speaker.Beep();
  speaker.Fill(samples.data() + 10000, samples.size() - 10000);
  // The whole bell is 48000 × 31 / 64 = 23250 samples; a restart after 10000 would give 33250.
  EXPECT_EQ(Measure(samples, 48000).length, 23250u);
  speaker.Beep();  // once it is over, the next one sounds whole
  speaker.Fill(samples.data(), samples.size());
  EXPECT_EQ(Measure(samples, 48000).length, 23250u);
}

}  // namespace
}  // namespace kelto
