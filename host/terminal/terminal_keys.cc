#include "host/terminal/terminal_keys.h"

#include <array>
#include <optional>

#include "host/pc_key.h"
#include "services/display/code_page_437.h"

namespace kelto {
namespace {

constexpr char kEsc = 0x1B;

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

// The keypad digits, for characters typed as Alt with their code.
constexpr std::array<PcKey, 10> kKeypadDigits = {
    pc_key::kKeypad0, pc_key::kKeypad1, pc_key::kKeypad2, pc_key::kKeypad3, pc_key::kKeypad4,
    pc_key::kKeypad5, pc_key::kKeypad6, pc_key::kKeypad7, pc_key::kKeypad8, pc_key::kKeypad9};

class Output {
 public:
  explicit Output(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  void Add(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }

  // The shift keys down, `inner`, the shift keys up again.
  void Holding(Modifiers modifiers, const std::vector<uint8_t>& inner) {
    if (modifiers.shift) Add(MakeBytes(pc_key::kLeftShift));
    if (modifiers.ctrl) Add(MakeBytes(pc_key::kLeftCtrl));
    if (modifiers.alt) Add(MakeBytes(pc_key::kLeftAlt));
    Add(inner);
    if (modifiers.alt) Add(BreakBytes(pc_key::kLeftAlt));
    if (modifiers.ctrl) Add(BreakBytes(pc_key::kLeftCtrl));
    if (modifiers.shift) Add(BreakBytes(pc_key::kLeftShift));
  }

  void Key(PcKey key, Modifiers modifiers, Action action = Action::kStrike) {
    switch (action) {
      case Action::kStrike: {
        std::vector<uint8_t> stroke = MakeBytes(key);
        const std::vector<uint8_t> release = BreakBytes(key);
        stroke.insert(stroke.end(), release.begin(), release.end());
        Holding(modifiers, stroke);
        return;
      }
      case Action::kPress:
        Holding(modifiers, MakeBytes(key));
        return;
      case Action::kRelease:
        Add(BreakBytes(key));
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
      case 0x1B:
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
    for (int code = 1; code < 0xFF; ++code) {
      if (kCodePage437[static_cast<size_t>(code)] != point) continue;
      std::vector<uint8_t> digits;
      const std::string number = std::to_string(code);
      for (const char digit : number) {
        const PcKey key = kKeypadDigits[static_cast<size_t>(digit - '0')];
        const std::vector<uint8_t> make = MakeBytes(key);
        const std::vector<uint8_t> release = BreakBytes(key);
        digits.insert(digits.end(), make.begin(), make.end());
        digits.insert(digits.end(), release.begin(), release.end());
      }
      Holding({false, false, true}, digits);
      return;
    }
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// The parameters of a control sequence: fields parted by ';', each of numbers parted by ':'.
using Fields = std::vector<std::vector<int>>;

Fields ParseFields(std::string_view text) {
  Fields fields(1, std::vector<int>(1, 0));
  for (const char c : text) {
    if (c == ';') {
      fields.push_back({0});
    } else if (c == ':') {
      fields.back().push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& number = fields.back().back();
      if (number < 1'000'000) number = number * 10 + (c - '0');
    }
  }
  return fields;
}

int FieldAt(const Fields& fields, size_t field, size_t part = 0) {
  if (field >= fields.size() || part >= fields[field].size()) return 0;
  return fields[field][part];
}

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
        std::vector<uint8_t> stroke = PrintScreenMakeBytes(shift_or_ctrl, modifiers.alt);
        const std::vector<uint8_t> release = PrintScreenBreakBytes(shift_or_ctrl, modifiers.alt);
        stroke.insert(stroke.end(), release.begin(), release.end());
        out.Holding(modifiers, stroke);
      }
      return;
    default:
      return;  // the modifier keys themselves, media keys, F13 and on: no PC key
  }
}

// A whole control sequence ESC [ parameters final.
void ControlSequence(std::string_view parameters, char final, bool alt, Output& out) {
  // Answers to queries (CSI ? ... c, CSI ? ... u) and other private forms are no keys.
  if (!parameters.empty() && parameters[0] >= 0x3C && parameters[0] <= 0x3F) return;
  const Fields fields = ParseFields(parameters);
  Modifiers modifiers = ModifiersOfParameter(FieldAt(fields, 1));
  modifiers.alt = modifiers.alt || alt;
  const Action action = ActionOfEvent(FieldAt(fields, 1, 1));
  if (const std::optional<PcKey> key = KeyOfLetter(final)) return out.Key(*key, modifiers, action);
  switch (final) {
    case 'Z':  // Shift+Tab
      modifiers.shift = true;
      return out.Key(pc_key::kTab, modifiers, action);
    case 'a':  // rxvt's Shift with an arrow
    case 'b':
    case 'c':
    case 'd':
      modifiers.shift = true;
      return out.Key(*KeyOfLetter(static_cast<char>(final - 'a' + 'A')), modifiers, action);
    case 'u':
      return KittyKey(FieldAt(fields, 0), modifiers, action, out);
    case '~':
    case '^':  // rxvt: with Ctrl
    case '$':  // rxvt: with Shift
    case '@':  // rxvt: with Ctrl and Shift
    {
      const int number = FieldAt(fields, 0);
      if (number == 27 && final == '~') {
        // xterm's modifyOtherKeys: CSI 27 ; m ; character ~
        return out.Ascii(static_cast<uint8_t>(FieldAt(fields, 2) & 0x7F), modifiers, action);
      }
      if (final == '^' || final == '@') modifiers.ctrl = true;
      if (final == '$' || final == '@') modifiers.shift = true;
      if (const std::optional<PcKey> key = KeyOfNumber(number)) {
        return out.Key(*key, modifiers, action);
      }
      return;
    }
    default:
      return;
  }
}

// SS3 forms: ESC O X, with an old xterm's modifier as ESC O m X; rxvt's Ctrl arrows are a to d.
void SingleShift(std::string_view parameters, char final, bool alt, Output& out) {
  Modifiers modifiers = ModifiersOfParameter(FieldAt(ParseFields(parameters), 0));
  modifiers.alt = modifiers.alt || alt;
  if (final >= 'a' && final <= 'd') {
    modifiers.ctrl = true;
    final = static_cast<char>(final - 'a' + 'A');
  }
  if (final == 'M') return out.Key(pc_key::kKeypadEnter, modifiers);
  if (const std::optional<PcKey> key = KeyOfLetter(final)) out.Key(*key, modifiers);
}

bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The length of a UTF-8 sequence from its first byte, 0 for a byte that starts none.
int Utf8Length(uint8_t first) {
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// Decodes one key from the start of `bytes`: the number of bytes it took, or 0 when more must
// come first (never when `complete`).
size_t DecodeOne(std::string_view bytes, bool complete, bool alt, Output& out) {
  const uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == kEsc) {
    if (bytes.size() == 1) {
      if (!complete) return 0;
      out.Key(pc_key::kEscape, {false, false, alt});
      return 1;
    }
    const char second = bytes[1];
    if (second == kEsc && !alt) {
      // Alt sent as Esc before a key that is a sequence itself.
      const size_t taken = DecodeOne(bytes.substr(1), complete, true, out);
      return taken == 0 ? 0 : taken + 1;
    }
    if (second == '_' && bytes.size() > 2 && bytes[2] == 'G') {
      // A late answer of the kitty graphics protocol: no key.
      const size_t end = bytes.find("\x1B\\", 3);
      if (end != std::string_view::npos) return end + 2;
      return complete ? bytes.size() : 0;
    }
    if (second == 'P' && bytes.size() > 4 && (bytes[2] == '0' || bytes[2] == '1') &&
        bytes.substr(3, 2) == "$r") {
      // A late answer to a request for a setting (DECRQSS): no key.
      const size_t end = bytes.find("\x1B\\", 5);
      if (end != std::string_view::npos) return end + 2;
      return complete ? bytes.size() : 0;
    }
    if (second == '[' || second == 'O') {
      size_t at = 2;
      // The Linux console's F1 to F5: ESC [ [ A to E.
      if (second == '[' && at < bytes.size() && bytes[at] == '[') {
        if (at + 1 >= bytes.size()) return complete ? bytes.size() : 0;
        const char letter = bytes[at + 1];
        if (letter >= 'A' && letter <= 'E') {
          out.Key(PcKey{static_cast<uint8_t>(pc_key::kF1.code + (letter - 'A'))},
                  {false, false, alt});
        }
        return at + 2;
      }
      while (at < bytes.size()) {
        const char c = bytes[at];
        // rxvt ends Shift with a key's number by '$', which is otherwise an intermediate byte.
        if (IsFinal(c) || (c == '$' && second == '[' && at > 2)) break;
        if (c < 0x20 || c > 0x3F) return at;  // not a sequence: dropped up to there
        ++at;
      }
      if (at == bytes.size()) {
        if (!complete) return 0;
        // ESC [ or ESC O alone was Alt with that key; a sequence cut short is dropped.
        if (at == 2) out.Ascii(static_cast<uint8_t>(second), {false, false, true});
        return at;
      }
      const std::string_view parameters = bytes.substr(2, at - 2);
      if (second == '[') {
        ControlSequence(parameters, bytes[at], alt, out);
      } else {
        SingleShift(parameters, bytes[at], alt, out);
      }
      return at + 1;
    }
    // Alt sent as Esc before a key.
    const size_t taken = DecodeOne(bytes.substr(1), complete, true, out);
    return taken == 0 ? 0 : taken + 1;
  }
  if (first < 0x80) {
    out.Ascii(first, {false, false, alt});
    return 1;
  }
  const int length = Utf8Length(first);
  if (length == 0) return 1;  // not UTF-8: dropped
  if (bytes.size() < static_cast<size_t>(length)) return complete ? bytes.size() : 0;
  char32_t point = first & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return static_cast<size_t>(i);  // broken: dropped
    point = (point << 6) | (next & 0x3F);
  }
  out.Character(point);
  return static_cast<size_t>(length);
}

}  // namespace

std::vector<uint8_t> TerminalKeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<uint8_t> scancodes;
  Decode(false, scancodes);
  return scancodes;
}

std::vector<uint8_t> TerminalKeyDecoder::Flush() {
  std::vector<uint8_t> scancodes;
  Decode(true, scancodes);
  return scancodes;
}

void TerminalKeyDecoder::Decode(bool complete, std::vector<uint8_t>& scancodes) {
  Output out(scancodes);
  size_t at = 0;
  while (at < pending_.size()) {
    const size_t taken = DecodeOne(std::string_view(pending_).substr(at), complete, false, out);
    if (taken == 0) break;
    at += taken;
  }
  pending_.erase(0, at);
}

}  // namespace kelto
