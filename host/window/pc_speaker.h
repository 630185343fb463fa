// The PC speaker sounding the BIOS's bell: a square wave from the timer's channel 2 at the
// bell's divisor, for the bell's length. Plain code that writes samples; the sound device is
// the caller's.
//
// The figures are the PC AT BIOS's: its bell programs the 1.193182 MHz timer with the divisor
// 1331 (533h), a tone of 896.5 Hz, and holds it for 31 of its 1/64-second counts, 484 ms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelto {

inline constexpr double kTimerHertz = 1193182.0;
inline constexpr int kBellDivisor = 1331;
inline constexpr double kBellHertz = kTimerHertz / kBellDivisor;
inline constexpr double kBellSeconds = 31.0 / 64.0;

class PcSpeaker {
 public:
  explicit PcSpeaker(int sample_rate) : sample_rate_(sample_rate) {}

  // Starts the bell, unless it sounds already: a beep during a beep does not make it longer.
  void Beep();
  bool sounding() const { return samples_left_ > 0; }
  // The next `count` samples: the tone while it sounds, silence after it.
  void Fill(int16_t* samples, size_t count);

  static constexpr int16_t kAmplitude = 6000;  // a quarter of full scale and less: no clipping

 private:
  int sample_rate_;
  size_t samples_left_ = 0;
  double phase_ = 0;  // in periods, 0 to 1
};

}  // namespace kelto
