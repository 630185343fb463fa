// The keys a terminal sends, as the PC keyboard would have sent them: the bytes and escape
// sequences of the common terminals (xterm and its modifier forms, the VT's SS3 forms, the
// Linux console, rxvt, tmux, the kitty keyboard protocol) become set-1 scancode bytes, with the
// shift keys a US layout needs pressed around each key.
//
// Terminals cannot send some PC keys at all. Two control bytes that no key of the PC's line
// editor acts on stand in for them: Ctrl+^ (1Eh, also Ctrl+6) is Ctrl+Break, and Ctrl+_ (1Fh,
// also Ctrl+/, Ctrl+7 or Ctrl+- depending on the terminal) is Ctrl+Num Lock, the pause key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelto {

inline constexpr uint8_t kBreakSubstitute = 0x1E;
inline constexpr uint8_t kPauseSubstitute = 0x1F;

class TerminalKeyDecoder {
 public:
  // Bytes read from the terminal; returns the scancode bytes of every key they complete. What
  // may be the start of a longer sequence (an Esc, half a UTF-8 character) is kept.
  std::vector<uint8_t> Feed(std::string_view bytes);
  // Whether bytes are kept that the next ones may complete.
  bool pending() const { return !pending_.empty(); }
  // No more bytes came in time: what is kept is keys typed on their own (a lone Esc is the Esc
  // key, Esc with a letter is Alt with it).
  std::vector<uint8_t> Flush();

 private:
  // Decodes keys from the start of pending_; with `complete` nothing more will come.
  void Decode(bool complete, std::vector<uint8_t>& scancodes);

  std::string pending_;
};

}  // namespace kelto
