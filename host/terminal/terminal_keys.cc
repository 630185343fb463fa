#include "host/terminal/terminal_keys.h"

#include <algorithm>
#include <optional>

#include "host/kit/pc_key.h"
#include "host/kit/typed_character.h"
#include "services/display/code_page_437.h"

namespace kelto {
namespace {

constexpr uint8_t kEsc = 0x1B;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// xterm's modifier parameter and the kitty protocol's: 1 + a bit each for Shift, Alt, Ctrl.
Modifiers ModifiersOfParameter(int parameter) {
  const int bits = parameter > 0 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

// A press and a release, or one of them where the terminal reports them apart.
enum class Action { kStrike, kPress, kRelease };

// The kitty protocol's event type: 1 press, 2 repeat (pressed again), 3 release.
Action ActionOfEvent(int event) {
  if (event == 3) return Action::kRelease;
  if (event == 1 || event == 2) return Action::kPress;
  return Action::kStrike;
}

// The keys of a US layout that type each ASCII character, and whether Shift is needed.
struct Typed {
  PcKey key;
  bool shift = false;
};

// clang-format off
constexpr std::array<Typed, 128> kUsLayout = [] {
  std::array<Typed, 128> layout{};
  struct Row { const char* plain; const char* shifted; uint8_t first_code; };
  constexpr Row kRows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const Row& row : kRows) {
    for (int i = 0; row.plain[i] != '\0'; ++i) {
      const PcKey key{static_cast<uint8_t>(row.first_code + i)};
      layout[static_cast<uint8_t>(row.plain[i])] = {key, false};
      layout[static_cast<uint8_t>(row.shifted[i])] = {key, true};
    }
  }
  layout[' '] = {pc_key::kSpace, false};
  return layout;
}();
// clang-format on

}  // namespace

// Builds one stroke at a time in a buffer of its own and hands each one on whole.
class TerminalKeyDecoder::Output {
 public:
  explicit Output(Keystrokes& keys) : keys_(keys) {}

  // The stroke built so far goes to the keys; a key that types nothing gives none.
  void Finish() {
    if (length_ > 0) keys_.Stroke(std::span<const uint8_t>(bytes_.data(), length_));
    length_ = 0;
  }

  void Add(uint8_t byte) {
    if (length_ < bytes_.size()) bytes_[length_++] = byte;
  }
  void Make(PcKey key) {
    if (key.extended) Add(scan::kExtendedPrefix);
    Add(key.code);
  }
  void Release(PcKey key) {
    if (key.extended) Add(scan::kExtendedPrefix);
    Add(static_cast<uint8_t>(key.code | scan::kRelease));
  }
  void PressShifts(Modifiers modifiers) {
    if (modifiers.shift) Make(pc_key::kLeftShift);
    if (modifiers.ctrl) Make(pc_key::kLeftCtrl);
    if (modifiers.alt) Make(pc_key::kLeftAlt);
  }
  void ReleaseShifts(Modifiers modifiers) {
    if (modifiers.alt) Release(pc_key::kLeftAlt);
    if (modifiers.ctrl) Release(pc_key::kLeftCtrl);
    if (modifiers.shift) Release(pc_key::kLeftShift);
  }
  void AddAll(const std::vector<uint8_t>& bytes) {
    for (const uint8_t byte : bytes) Add(byte);
  }
  // The shift keys down, `bytes`, the shift keys up again.
  void Holding(Modifiers modifiers, const std::vector<uint8_t>& bytes) {
    PressShifts(modifiers);
    AddAll(bytes);
    ReleaseShifts(modifiers);
  }

  void Key(PcKey key, Modifiers modifiers, Action action = Action::kStrike) {
    switch (action) {
      case Action::kStrike:
        PressShifts(modifiers);
        Make(key);
        Release(key);
        ReleaseShifts(modifiers);
        return;
      case Action::kPress:
        PressShifts(modifiers);
        Make(key);
        ReleaseShifts(modifiers);
        return;
      case Action::kRelease:
        Release(key);
        return;
    }
  }

  // An ASCII character or control byte as the keys that type it.
  void Ascii(uint8_t byte, Modifiers modifiers, Action action = Action::kStrike) {
    switch (byte) {
      case 0x00:  // Ctrl+2, Ctrl+@, Ctrl+Space
        modifiers.ctrl = true;
        return Key(pc_key::k2, modifiers, action);
      case 0x08:
      case 0x7F:
        return Key(pc_key::kBackspace, modifiers, action);
      case 0x09:
        return Key(pc_key::kTab, modifiers, action);
      case 0x0D:
        return Key(pc_key::kEnter, modifiers, action);
      case kEsc:
        return Key(pc_key::kEscape, modifiers, action);
      case 0x1C:
        modifiers.ctrl = true;
        return Key(pc_key::kBackslash, modifiers, action);
      case 0x1D:
        modifiers.ctrl = true;
        return Key(pc_key::kRightBracket, modifiers, action);
      case kBreakSubstitute:
        if (action != Action::kRelease) Holding({false, false, modifiers.alt}, scan::CtrlBreak());
        return;
      case kPauseSubstitute:
        if (action != Action::kRelease) Holding({false, false, modifiers.alt}, scan::CtrlNumLock());
        return;
      default:
        break;
    }
    if (byte < 0x20) {  // Ctrl with a letter; 0Ah is Ctrl+J
      modifiers.ctrl = true;
      return Key(kUsLayout['a' + byte - 1].key, modifiers, action);
    }
    if (byte >= kUsLayout.size()) return;
    const Typed typed = kUsLayout[byte];
    if (!typed.key) return;
    modifiers.shift = modifiers.shift || typed.shift;
    Key(typed.key, modifiers, action);
  }

  // A character beyond ASCII: where the PC's character set has it, it is typed as a PC types
  // any character, Alt held while its code is typed on the keypad.
  void Character(char32_t point) {
    if (point < 0x80) return Ascii(static_cast<uint8_t>(point), {});
    const std::optional<uint8_t> code = CodePage437Of(point);
    if (!code) return;
    AddAll(AltNumpadBytes(*code));
  }

 private:
  Keystrokes& keys_;
  // The longest stroke: three shift keys down and up around PrtSc's four bytes each way.
  std::array<uint8_t, 32> bytes_{};
  size_t length_ = 0;
};

namespace {

using Output = TerminalKeyDecoder::Output;

// The keys of the final letter of CSI 1;m X and SS3 X.
std::optional<PcKey> KeyOfLetter(char final) {
  switch (final) {
    case 'A':
      return pc_key::kUp;
    case 'B':
      return pc_key::kDown;
    case 'C':
      return pc_key::kRight;
    case 'D':
      return pc_key::kLeft;
    case 'H':
      return pc_key::kHome;
    case 'F':
      return pc_key::kEnd;
    case 'E':  // the keypad's middle key
      return pc_key::kKeypad5;
    case 'P':
      return pc_key::kF1;
    case 'Q':
      return pc_key::kF2;
    case 'R':
      return pc_key::kF3;
    case 'S':
      return pc_key::kF4;
    default:
      return std::nullopt;
  }
}

// The keys of CSI n ~ (VT220 and xterm; 1 and 4 are tmux's and the Linux console's Home and End).
std::optional<PcKey> KeyOfNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return pc_key::kHome;
    case 2:
      return pc_key::kInsert;
    case 3:
      return pc_key::kDelete;
    case 4:
    case 8:
      return pc_key::kEnd;
    case 5:
      return pc_key::kPageUp;
    case 6:
      return pc_key::kPageDown;
    case 11:
      return pc_key::kF1;
    case 12:
      return pc_key::kF2;
    case 13:
      return pc_key::kF3;
    case 14:
      return pc_key::kF4;
    case 15:
      return pc_key::kF5;
    case 17:
      return pc_key::kF6;
    case 18:
      return pc_key::kF7;
    case 19:
      return pc_key::kF8;
    case 20:
      return pc_key::kF9;
    case 21:
      return pc_key::kF10;
    case 23:
      return pc_key::kF11;
    case 24:
      return pc_key::kF12;
    default:
      return std::nullopt;
  }
}

// The kitty keyboard protocol's keys beyond Unicode's characters (its private-use numbers).
void KittyKey(int code, Modifiers modifiers, Action action, Output& out) {
  constexpr int kCapsLock = 57358, kScrollLock = 57359, kNumLock = 57360, kPrintScreen = 57361,
                kPause = 57362, kMenu = 57363, kF1 = 57364, kF12 = 57375, kInsert = 57348,
                kEnd = 57357, kKeypad0 = 57399, kKeypad9 = 57408, kKeypadBegin = 57427;
  // clang-format off
  constexpr std::array<PcKey, 10> kCursorBlock = {pc_key::kInsert, pc_key::kDelete, pc_key::kLeft,
      pc_key::kRight, pc_key::kUp, pc_key::kDown, pc_key::kPageUp, pc_key::kPageDown,
      pc_key::kHome, pc_key::kEnd};
  constexpr std::array<PcKey, 12> kFunctionKeys = {pc_key::kF1, pc_key::kF2, pc_key::kF3,
      pc_key::kF4, pc_key::kF5, pc_key::kF6, pc_key::kF7, pc_key::kF8, pc_key::kF9, pc_key::kF10,
      pc_key::kF11, pc_key::kF12};
  // From the keypad's decimal point on: . / * - + Enter = , then its cursor keys and Begin.
  constexpr std::array<PcKey, 19> kKeypadKeys = {pc_key::kKeypadPoint, pc_key::kKeypadSlash,
      pc_key::kKeypadStar, pc_key::kKeypadMinus, pc_key::kKeypadPlus, pc_key::kKeypadEnter,
      pc_key::kEquals, pc_key::kComma, pc_key::kLeft, pc_key::kRight, pc_key::kUp, pc_key::kDown,
      pc_key::kPageUp, pc_key::kPageDown, pc_key::kHome, pc_key::kEnd, pc_key::kInsert,
      pc_key::kDelete, pc_key::kKeypad5};
  // clang-format on
  const bool pressed = action != Action::kRelease;
  if (code < 0x80) {
    // The substitutes are the same keys here, where they come as Ctrl with their character.
    if (modifiers.ctrl && (code == '6' || code == '^')) {
      return out.Ascii(kBreakSubstitute, {false, false, modifiers.alt}, action);
    }
    if (modifiers.ctrl && (code == '/' || code == '_')) {
      return out.Ascii(kPauseSubstitute, {false, false, modifiers.alt}, action);
    }
    // The kitty protocol names a key by its unshifted character; Shift comes as a modifier.
    return out.Ascii(static_cast<uint8_t>(code), modifiers, action);
  }
  if (code >= kInsert && code <= kEnd) {
    return out.Key(kCursorBlock[static_cast<size_t>(code - kInsert)], modifiers, action);
  }
  if (code >= kF1 && code <= kF12) {
    return out.Key(kFunctionKeys[static_cast<size_t>(code - kF1)], modifiers, action);
  }
  if (code >= kKeypad0 && code <= kKeypad9) {
    return out.Ascii(static_cast<uint8_t>('0' + code - kKeypad0), modifiers, action);
  }
  if (code > kKeypad9 && code <= kKeypadBegin) {
    return out.Key(kKeypadKeys[static_cast<size_t>(code - kKeypad9 - 1)], modifiers, action);
  }
  switch (code) {
    case kCapsLock:
      // The terminal has applied Caps Lock to the text already; the PC's own would apply it
      // again.
      return;
    case kScrollLock:
      return out.Key(pc_key::kScrollLock, modifiers, action);
    case kNumLock:
      return out.Key(pc_key::kNumLock, modifiers, action);
    case kMenu:
      return out.Key(pc_key::kMenu, modifiers, action);
    case kPause:
      // Pause sends its whole sequence when pressed and nothing when let go.
      if (pressed) out.Holding(modifiers, PauseBytes(modifiers.ctrl));
      return;
    case kPrintScreen:
      if (pressed) {
        const bool shift_or_ctrl = modifiers.shift || modifiers.ctrl;
        out.PressShifts(modifiers);
        out.AddAll(PrintScreenMakeBytes(shift_or_ctrl, modifiers.alt));
        out.AddAll(PrintScreenBreakBytes(shift_or_ctrl, modifiers.alt));
        out.ReleaseShifts(modifiers);
      }
      return;
    default:
      return;  // the modifier keys themselves, media keys, F13 and on: no PC key
  }
}

}  // namespace

void TerminalKeyDecoder::Feed(std::string_view bytes, Keystrokes& keys) {
  Output out(keys);
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // A byte that ended a sequence it cannot belong to is looked at again, in the ground
    // state, where every byte is taken.
    if (!Look(byte, out)) Look(byte, out);
  }
}

bool TerminalKeyDecoder::Look(uint8_t byte, Output& out) {
  ++examined_;
  const bool was_ground = state_ == State::kGround;
  const bool taken = Take(byte, out);
  if (was_ground && state_ != State::kGround) sequence_start_ = examined_;
  return taken;
}

void TerminalKeyDecoder::Flush(Keystrokes& keys) {
  Output out(keys);
  Settle(out);
}

namespace {

class JoinedStrokes final : public Keystrokes {
 public:
  void Stroke(std::span<const uint8_t> scancodes) override {
    bytes.insert(bytes.end(), scancodes.begin(), scancodes.end());
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

std::vector<uint8_t> TerminalKeyDecoder::Feed(std::string_view bytes) {
  JoinedStrokes joined;
  Feed(bytes, joined);
  return std::move(joined.bytes);
}

std::vector<uint8_t> TerminalKeyDecoder::Flush() {
  JoinedStrokes joined;
  Flush(joined);
  return std::move(joined.bytes);
}

bool TerminalKeyDecoder::Take(uint8_t byte, Output& out) {
  switch (state_) {
    case State::kGround:
      return TakeGround(byte, out);
    case State::kEscape:
      return TakeEscape(byte, out);
    case State::kControl:
      return TakeControl(byte, out);
    case State::kLinuxFunction: {
      const bool alt = alt_;
      Reset();
      if (byte >= 'A' && byte <= 'E') {
        out.Key(PcKey{static_cast<uint8_t>(pc_key::kF1.code + (byte - 'A'))}, {false, false, alt});
        out.Finish();
        return true;
      }
      // Any other final byte ends it as no key; anything else is no part of it.
      return byte >= 0x40 && byte <= 0x7E;
    }
    case State::kString:
      if (byte == kEsc) state_ = State::kStringEscape;
      return true;
    case State::kStringEscape:
      if (byte == '\\') {
        Reset();  // its ST: the whole string was an answer, no key
        return true;
      }
      // A string cut short by another sequence: dropped, and the Esc begins that one.
      state_ = State::kEscape;
      alt_ = false;
      return TakeEscape(byte, out);
    case State::kCharacter:
      return TakeCharacter(byte, out);
  }
  return true;
}

bool TerminalKeyDecoder::TakeGround(uint8_t byte, Output& out) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    return true;
  }
  if (byte >= 0x80) {
    StartCharacter(byte, out);
    return true;
  }
  if (pasting_) {
    // A paste is text: its line ends and tabs are typed, but no other control byte acts
    // (an Esc would erase the answer, Ctrl+C end the program, a substitute break or pause).
    if (byte >= 0x20 ? byte != 0x7F : (byte == '\t' || byte == '\r' || byte == '\n')) {
      out.Ascii(byte, {});
      out.Finish();
    }
    return true;
  }
  out.Ascii(byte, {false, false, alt_});
  out.Finish();
  alt_ = false;
  return true;
}

bool TerminalKeyDecoder::TakeEscape(uint8_t byte, Output& out) {
  if (byte == '[' || byte == 'O') {
    state_ = State::kControl;
    single_shift_ = byte == 'O';
    parameters_ = Parameters{};
    return true;
  }
  if (pasting_) {
    // Only the paste's end is looked for; an Esc in the text is dropped.
    Reset();
    return false;
  }
  if (alt_) {
    // Esc Esc and no sequence after it: Alt with the Esc key.
    out.Key(pc_key::kEscape, {false, false, true});
    out.Finish();
    Reset();
    return false;
  }
  if (byte == kEsc) {
    alt_ = true;  // Alt sent as Esc before a key that may be a sequence itself
    return true;
  }
  if (byte == '_' || byte == 'P') {
    state_ = State::kString;
    return true;
  }
  // Alt sent as Esc before a key.
  state_ = State::kGround;
  alt_ = true;
  return false;
}

bool TerminalKeyDecoder::TakeControl(uint8_t byte, Output& out) {
  Parameters& p = parameters_;
  if (!single_shift_ && p.length == 0 && byte == '[') {
    state_ = State::kLinuxFunction;
    return true;
  }
  // rxvt ends Shift with a key's number by '$', which is otherwise an intermediate byte.
  const bool rxvt_shift = byte == '$' && !single_shift_ && p.length > 0;
  if ((byte >= 0x40 && byte <= 0x7E) || rxvt_shift) {
    EndControl(static_cast<char>(byte), out);
    return true;
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    if (byte >= 0x3C && p.length == 0) p.private_form = true;
    if (byte >= '0' && byte <= '9') {
      if (p.field < kFields && p.part < kParts) {
        int& number = p.numbers[static_cast<size_t>(p.field)][static_cast<size_t>(p.part)];
        if (number < 1'000'000) number = number * 10 + (byte - '0');
      }
    } else if (byte == ';') {
      if (p.field < kFields) ++p.field;
      p.part = 0;
    } else if (byte == ':') {
      if (p.part < kParts) ++p.part;
    }
  } else if (byte >= 0x20 && byte <= 0x2F) {
    p.intermediate = true;
  } else {
    // Not a sequence: dropped up to here, and the byte begins anew.
    Reset();
    return false;
  }
  if (p.length < 1000) ++p.length;
  return true;
}

void TerminalKeyDecoder::EndControl(char final, Output& out) {
  const Parameters& p = parameters_;
  const bool alt = alt_;
  Reset();
  if (single_shift_) {
    if (pasting_ || p.intermediate) return;
    // SS3 forms: ESC O X, with an old xterm's modifier as ESC O m X; rxvt's Ctrl arrows are a
    // to d.
    Modifiers modifiers = ModifiersOfParameter(p.At(0));
    modifiers.alt = modifiers.alt || alt;
    if (final >= 'a' && final <= 'd') {
      modifiers.ctrl = true;
      final = static_cast<char>(final - 'a' + 'A');
    }
    if (final == 'M') {
      out.Key(pc_key::kKeypadEnter, modifiers);
    } else if (const std::optional<PcKey> key = KeyOfLetter(final)) {
      out.Key(*key, modifiers);
    }
    out.Finish();
    return;
  }
  // The brackets of a paste: CSI 200 ~ before it, CSI 201 ~ after it.
  const bool bracket = final == '~' && !p.private_form && !p.intermediate && p.field == 0;
  if (pasting_) {
    if (bracket && p.At(0) == 201) pasting_ = false;
    return;
  }
  if (bracket && p.At(0) == 200) {
    pasting_ = true;
    return;
  }
  // Answers to queries (CSI ? ... c, CSI ? ... u) and other private forms are no keys.
  if (p.private_form || p.intermediate) return;
  Modifiers modifiers = ModifiersOfParameter(p.At(1));
  modifiers.alt = modifiers.alt || alt;
  const Action action = ActionOfEvent(p.At(1, 1));
  if (const std::optional<PcKey> key = KeyOfLetter(final)) {
    out.Key(*key, modifiers, action);
  } else {
    switch (final) {
      case 'Z':  // Shift+Tab
        modifiers.shift = true;
        out.Key(pc_key::kTab, modifiers, action);
        break;
      case 'a':  // rxvt's Shift with an arrow
      case 'b':
      case 'c':
      case 'd':
        modifiers.shift = true;
        out.Key(*KeyOfLetter(static_cast<char>(final - 'a' + 'A')), modifiers, action);
        break;
      case 'u':
        KittyKey(p.At(0), modifiers, action, out);
        break;
      case '~':
      case '^':  // rxvt: with Ctrl
      case '$':  // rxvt: with Shift
      case '@':  // rxvt: with Ctrl and Shift
      {
        const int number = p.At(0);
        if (number == 27 && final == '~') {
          // xterm's modifyOtherKeys: CSI 27 ; m ; character ~
          out.Ascii(static_cast<uint8_t>(p.At(2) & 0x7F), modifiers, action);
          break;
        }
        if (final == '^' || final == '@') modifiers.ctrl = true;
        if (final == '$' || final == '@') modifiers.shift = true;
        if (const std::optional<PcKey> key = KeyOfNumber(number)) out.Key(*key, modifiers, action);
        break;
      }
      default:
        break;
    }
  }
  out.Finish();
}

void TerminalKeyDecoder::StartCharacter(uint8_t byte, Output& out) {
  if (!characters_.utf8) {
    const char32_t point = characters_.upper[byte - 0x80];
    if (point >= 0x80) out.Character(point);
    out.Finish();
    alt_ = false;
    return;
  }
  // The lead byte tells the length, and what the next byte may be for the character to be
  // one at all (no overlong form, no surrogate, nothing beyond U+10FFFF).
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    bytes_left_ = 1;
    point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    bytes_left_ = 2;
    point_ = byte & 0x0F;
    if (byte == 0xE0) next_low_ = 0xA0;
    if (byte == 0xED) next_high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    bytes_left_ = 3;
    point_ = byte & 0x07;
    if (byte == 0xF0) next_low_ = 0x90;
    if (byte == 0xF4) next_high_ = 0x8F;
  } else {
    alt_ = false;
    return;  // starts no character: dropped
  }
  state_ = State::kCharacter;
}

bool TerminalKeyDecoder::TakeCharacter(uint8_t byte, Output& out) {
  if (byte < next_low_ || byte > next_high_) {
    // Broken: the lead byte is given up, and this byte begins anew.
    Reset();
    return false;
  }
  point_ = (point_ << 6) | (byte & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--bytes_left_ > 0) return true;
  Reset();
  out.Character(point_);
  out.Finish();
  return true;
}

void TerminalKeyDecoder::Settle(Output& out) {
  if (!pasting_) {
    if (state_ == State::kEscape) {
      // A lone Esc is the key; Esc Esc is Alt with it.
      out.Key(pc_key::kEscape, {false, false, alt_});
    } else if (state_ == State::kControl && parameters_.length == 0) {
      // ESC [ or ESC O alone was Alt with that key.
      out.Ascii(single_shift_ ? 'O' : '[', {false, false, true});
    }
    out.Finish();
  }
  Reset();
}

}  // namespace kelto
