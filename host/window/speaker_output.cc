/*
 * Plays the bell through an SDL audio device that the first Beep opens. SDL pulls samples through
 * Fill on its own thread, so the other methods hold the device lock whenever they touch the
 * speaker. Beep sets the device running, and Rest pauses it once the tone has run out.
 */
#include "host/window/speaker_output.h"

#include <SDL.h>

#include <cstdio>

namespace kelto {

SpeakerOutput::~SpeakerOutput() {
  Close();
}

bool SpeakerOutput::Beep() {
  // A failed opening is remembered, so later beeps return false at once until Close clears the
  // flag.
  if (!tried_) {
    tried_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 11 ms: the tone starts with the key
    wanted.callback = &SpeakerOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      // The format is SDL's to convert: the samples are always what is asked for here.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (device_ == 0) {
      std::fprintf(stderr, "kelto: no sound device (%s): a beep is the X bell\n", SDL_GetError());
    } else {
      // The device may run at another rate than the 48000 asked for, so the tone is built for the
      // rate it got. SDL opens devices paused, so Fill cannot run before the speaker exists.
      speaker_ = std::make_unique<PcSpeaker>(got.freq);
    }
  }
  if (device_ == 0) return false;
  SDL_LockAudioDevice(device_);
  speaker_->Beep();
  SDL_UnlockAudioDevice(device_);
  if (!playing_) SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
  return true;
}

bool SpeakerOutput::Rest() {
  if (!playing_) return false;
  SDL_LockAudioDevice(device_);
  const bool sounding = speaker_->sounding();
  SDL_UnlockAudioDevice(device_);
  if (!sounding) {
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
  }
  return sounding;
}

void SpeakerOutput::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  playing_ = false;
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  tried_ = false;
}

void SpeakerOutput::Fill(void* self, uint8_t* stream, int bytes) {
  auto& output = *static_cast<SpeakerOutput*>(self);
  output.speaker_->Fill(reinterpret_cast<int16_t*>(stream),
                        static_cast<size_t>(bytes) / sizeof(int16_t));
}

}  // namespace kelto
