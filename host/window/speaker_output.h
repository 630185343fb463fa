// The PC speaker through SDL's audio: opened at the first beep (a run that never beeps opens
// no sound device), played on SDL's audio thread, so that a beep never waits for the sound.
// Where no device opens, the beep is the X bell, and standard error is told so once.
#pragma once

#include <cstdint>
#include <memory>

#include "host/window/pc_speaker.h"

namespace kelto {

class SpeakerOutput {
 public:
  SpeakerOutput() = default;
  ~SpeakerOutput();
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;

  // One beep; false when there is no sound device, and the caller rings the X bell instead.
  bool Beep();
  // Lets the device rest once the tone has ended; true while it still sounds.
  bool Rest();
  void Close();

 private:
  static void Fill(void* self, uint8_t* stream, int bytes);

  bool tried_ = false;
  uint32_t device_ = 0;
  std::unique_ptr<PcSpeaker> speaker_;
  bool playing_ = false;
};

}  // namespace kelto
