/*
 * Beep sets a countdown of samples, and Fill spends it on a two-level wave, then writes zeros.
 */
#include "host/window/pc_speaker.h"

#include <cmath>

namespace kelto {

void PcSpeaker::Beep() {
  if (sounding()) return;
  samples_left_ = static_cast<size_t>(std::lround(kBellSeconds * sample_rate_));
  phase_ = 0;
}

void PcSpeaker::Fill(int16_t* samples, size_t count) {
  const double step = kBellHertz / sample_rate_;
  for (size_t i = 0; i < count; ++i) {
    if (samples_left_ == 0) {
      samples[i] = 0;
      continue;
    }
    --samples_left_;
    samples[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    phase_ += step;
    // Keeping the remainder instead of restarting at 0 holds the average pitch when a period is
    // not a whole number of samples.
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace kelto
