/*
 * Turns an SDL key event into keyboard bytes. KeyBytes handles Pause and PrtSc itself, because
 * their bytes depend on the modifiers, and sends every other key through PcKeyOfScancode, a lookup
 * in a table built at compile time from kScancodeKeys.
 */
#include "host/window/pc_key_of_scancode.h"

namespace kelto {
namespace {

// Scancodes that kScancodeKeys does not list keep the empty key, which KeyBytes turns into no
// bytes.
struct KeyOfScancode {
  std::array<PcKey, SDL_NUM_SCANCODES> keys{};
  constexpr KeyOfScancode() {
    for (const ScancodeKey& entry : kScancodeKeys) keys[entry.scancode] = entry.key;
  }
};
constexpr KeyOfScancode kKeyOfScancode;

}  // namespace

PcKey PcKeyOfScancode(SDL_Scancode scancode) {
  // SDL_NUM_SCANCODES is a value of the enum but one past the end of the array.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  return kKeyOfScancode.keys[scancode];
}
std::vector<uint8_t> KeyBytes(SDL_Scancode scancode, bool pressed, bool repeat,
                              uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift_or_ctrl = (modifiers & (KMOD_SHIFT | KMOD_CTRL)) != 0;
  switch (scancode) {
    case SDL_SCANCODE_PAUSE:
      if (!pressed || repeat) return {};
      return PauseBytes(ctrl);
    // Alt+PrtSc is SysRq, which a host may report as a key of its own.
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ: {
      const bool alt = scancode == SDL_SCANCODE_SYSREQ || (modifiers & KMOD_ALT) != 0;
      // `repeat` is not looked at here, so a held key sends its make bytes again.
      return pressed ? PrintScreenMakeBytes(shift_or_ctrl, alt)
                     : PrintScreenBreakBytes(shift_or_ctrl, alt);
    }
    default: {
      const PcKey key = PcKeyOfScancode(scancode);
      if (!key) return {};
      return pressed ? MakeBytes(key) : BreakBytes(key);
    }
  }
}

}  // namespace kelto
