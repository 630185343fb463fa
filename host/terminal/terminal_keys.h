// The keys a terminal sends, as the PC keyboard would have sent them: the bytes and escape
// sequences of the common terminals (xterm and its modifier forms, the VT's SS3 forms, the
// Linux console, rxvt, tmux, the kitty keyboard protocol) become set-1 scancode bytes, with the
// shift keys a US layout needs pressed around each key. A bracketed paste is typed as text.
//
// Terminals cannot send some PC keys at all. Two control bytes that no key of the PC's line
// editor acts on stand in for them: Ctrl+^ (1Eh, also Ctrl+6) is Ctrl+Break, and Ctrl+_ (1Fh,
// also Ctrl+/, Ctrl+7 or Ctrl+- depending on the terminal) is Ctrl+Num Lock, the pause key.
//
// The decoder is a state machine that looks at each byte once, or twice when the byte ends a
// sequence that it cannot belong to and then starts anew; whatever it keeps between reads is
// a few numbers, however long a sequence or a string of the terminal's runs. So the keys are
// the same however the bytes are split into reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/kit/keystrokes.h"
#include "host/text/terminal_codeset.h"

namespace kelto {

inline constexpr uint8_t kBreakSubstitute = 0x1E;
inline constexpr uint8_t kPauseSubstitute = 0x1F;

class TerminalKeyDecoder {
 public:
  TerminalKeyDecoder() = default;
  explicit TerminalKeyDecoder(const InputCharacters& characters) : characters_(characters) {}

  // Bytes read from the terminal: every key they complete goes to `keys`. What may be the
  // start of a longer sequence (an Esc, half a UTF-8 character, a string not yet ended) is
  // kept.
  void Feed(std::string_view bytes, Keystrokes& keys);
  // No more bytes came in time: what is kept is settled. A lone Esc is the Esc key, Esc with a
  // letter Alt with it; a sequence or a string cut short is dropped.
  void Flush(Keystrokes& keys);
  // The same, with every stroke's bytes joined.
  std::vector<uint8_t> Feed(std::string_view bytes);
  std::vector<uint8_t> Flush();

  // Whether bytes are kept that the next ones may complete.
  bool pending() const { return state_ != State::kGround; }
  // Within a bracketed paste: its end always comes, so nothing in it waits for a time-out.
  bool pasting() const { return pasting_; }
  // Every look at a byte so far: at most two for each byte fed.
  uint64_t bytes_examined() const { return examined_; }
  // While pending: the count of looks at which what is kept began, so that a new sequence can
  // be told from one that goes on.
  uint64_t sequence_start() const { return sequence_start_; }

  // Puts the strokes together; defined with the decoder.
  class Output;

 private:
  enum class State : uint8_t {
    kGround,
    kEscape,         // after ESC; after ESC ESC when alt_ is set
    kControl,        // a control sequence, ESC [ (or SS3, ESC O, when single_shift_)
    kLinuxFunction,  // ESC [ [, the Linux console's F1 to F5
    kString,         // a string of the terminal's, ESC _ (APC) or ESC P (DCS), up to its ST
    kStringEscape,   // ESC within such a string
    kCharacter,      // the continuation bytes of a UTF-8 character
  };

  // The numbers of a control sequence: fields parted by ';', each of parts parted by ':'.
  static constexpr int kFields = 4;
  static constexpr int kParts = 3;
  struct Parameters {
    std::array<std::array<int, kParts>, kFields> numbers{};
    int field = 0;
    int part = 0;
    int length = 0;             // bytes after the introducer, counted up to a few
    bool private_form = false;  // begins with < = > or ?: an answer, no key
    bool intermediate = false;  // holds an intermediate byte: no key
    int At(int field_index, int part_index = 0) const {
      if (field_index >= kFields || part_index >= kParts) return 0;
      return numbers[static_cast<size_t>(field_index)][static_cast<size_t>(part_index)];
    }
  };

  // Takes one byte in the present state; false when the byte must be taken again from the
  // ground state (it ended a sequence it cannot belong to).
  bool Take(uint8_t byte, Output& out);
  bool Look(uint8_t byte, Output& out);
  bool TakeGround(uint8_t byte, Output& out);
  bool TakeEscape(uint8_t byte, Output& out);
  bool TakeControl(uint8_t byte, Output& out);
  bool TakeCharacter(uint8_t byte, Output& out);
  void StartCharacter(uint8_t byte, Output& out);
  void EndControl(char final, Output& out);
  void Settle(Output& out);
  void Reset() {
    state_ = State::kGround;
    alt_ = false;
  }

  InputCharacters characters_;
  State state_ = State::kGround;
  bool alt_ = false;  // an Esc before the key makes it an Alt key
  bool pasting_ = false;
  bool single_shift_ = false;
  Parameters parameters_;
  char32_t point_ = 0;  // of a UTF-8 character: the bits so far
  int bytes_left_ = 0;  // and the continuation bytes still to come
  uint8_t next_low_ = 0x80;
  uint8_t next_high_ = 0xBF;
  uint64_t examined_ = 0;
  uint64_t sequence_start_ = 0;
};

}  // namespace kelto
