// The PC keyboard of the page: each KeyboardEvent's physical key (its `code`) as the set-1
// scancode of the enhanced 101/102-key keyboard, and the characters that key types on the
// PC's US layout, unshifted and shifted, so that a character the user's own layout gives
// differently can be typed as the PC types it.
"use strict";

const PcKeys = (() => {
  // [make code, behind E0h] by KeyboardEvent.code.
  const codes = {
    Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05],
    Digit5: [0x06], Digit6: [0x07], Digit7: [0x08], Digit8: [0x09], Digit9: [0x0a],
    Digit0: [0x0b], Minus: [0x0c], Equal: [0x0d], Backspace: [0x0e], Tab: [0x0f],
    KeyQ: [0x10], KeyW: [0x11], KeyE: [0x12], KeyR: [0x13], KeyT: [0x14], KeyY: [0x15],
    KeyU: [0x16], KeyI: [0x17], KeyO: [0x18], KeyP: [0x19], BracketLeft: [0x1a],
    BracketRight: [0x1b], Enter: [0x1c], ControlLeft: [0x1d], KeyA: [0x1e], KeyS: [0x1f],
    KeyD: [0x20], KeyF: [0x21], KeyG: [0x22], KeyH: [0x23], KeyJ: [0x24], KeyK: [0x25],
    KeyL: [0x26], Semicolon: [0x27], Quote: [0x28], Backquote: [0x29], ShiftLeft: [0x2a],
    Backslash: [0x2b], KeyZ: [0x2c], KeyX: [0x2d], KeyC: [0x2e], KeyV: [0x2f], KeyB: [0x30],
    KeyN: [0x31], KeyM: [0x32], Comma: [0x33], Period: [0x34], Slash: [0x35],
    ShiftRight: [0x36], NumpadMultiply: [0x37], AltLeft: [0x38], Space: [0x39],
    CapsLock: [0x3a], F1: [0x3b], F2: [0x3c], F3: [0x3d], F4: [0x3e], F5: [0x3f], F6: [0x40],
    F7: [0x41], F8: [0x42], F9: [0x43], F10: [0x44], NumLock: [0x45], ScrollLock: [0x46],
    Numpad7: [0x47], Numpad8: [0x48], Numpad9: [0x49], NumpadSubtract: [0x4a],
    Numpad4: [0x4b], Numpad5: [0x4c], Numpad6: [0x4d], NumpadAdd: [0x4e], Numpad1: [0x4f],
    Numpad2: [0x50], Numpad3: [0x51], Numpad0: [0x52], NumpadDecimal: [0x53],
    IntlBackslash: [0x56], F11: [0x57], F12: [0x58],
    NumpadEnter: [0x1c, true], ControlRight: [0x1d, true], NumpadDivide: [0x35, true],
    AltRight: [0x38, true], Home: [0x47, true], ArrowUp: [0x48, true], PageUp: [0x49, true],
    ArrowLeft: [0x4b, true], ArrowRight: [0x4d, true], End: [0x4f, true],
    ArrowDown: [0x50, true], PageDown: [0x51, true], Insert: [0x52, true],
    Delete: [0x53, true], MetaLeft: [0x5b, true], MetaRight: [0x5c, true],
    ContextMenu: [0x5d, true],
  };

  // What the keys that type characters type on the US layout: unshifted, shifted.
  const us = {
    Backquote: "`~", Digit1: "1!", Digit2: "2@", Digit3: "3#", Digit4: "4$", Digit5: "5%",
    Digit6: "6^", Digit7: "7&", Digit8: "8*", Digit9: "9(", Digit0: "0)", Minus: "-_",
    Equal: "=+", BracketLeft: "[{", BracketRight: "]}", Backslash: "\\|", Semicolon: ";:",
    Quote: "'\"", Comma: ",<", Period: ".>", Slash: "/?", Space: "  ", IntlBackslash: "\\|",
    NumpadMultiply: "**", NumpadSubtract: "--", NumpadAdd: "++", NumpadDivide: "//",
  };
  for (const letter of "ABCDEFGHIJKLMNOPQRSTUVWXYZ") {
    us["Key" + letter] = letter.toLowerCase() + letter;
  }

  // The key and shift that type each ASCII character on the US layout.
  const typing = {};
  for (const [code, pair] of Object.entries(us)) {
    if (code.startsWith("Numpad") || code === "IntlBackslash") continue;
    if (!(pair[0] in typing)) typing[pair[0]] = [code, false];
    if (!(pair[1] in typing)) typing[pair[1]] = [code, true];
  }

  const keypadDigits = [0x52, 0x4f, 0x50, 0x51, 0x4b, 0x4c, 0x4d, 0x47, 0x48, 0x49];

  function make(code) {
    const key = codes[code];
    if (!key) return [];
    return key[1] ? [0xe0, key[0]] : [key[0]];
  }
  function release(code) {
    const key = codes[code];
    if (!key) return [];
    return key[1] ? [0xe0, key[0] | 0x80] : [key[0] | 0x80];
  }

  return {
    has: (code) => code in codes,
    make,
    release,
    // The character `code` types on the US layout, with Shift or without.
    usCharacter: (code, shifted) => (us[code] ? us[code][shifted ? 1 : 0] : null),
    // The keys that type `character` on the PC, as one stroke: an ASCII character on its US
    // key (with the shift it needs, the shift keys held by the user let go around it), any
    // other of the PC's characters as the PC types it, Alt held while its code is typed on
    // the keypad. `pcCode` gives a code point's PC code, or -1. Nothing for a character the PC
    // does not have.
    typingBytes(character, shiftsHeld, pcCode) {
      const found = typing[character];
      if (found) {
        const [code, shifted] = found;
        const before = [];
        const after = [];
        if (shifted && shiftsHeld.length === 0) {
          before.push(...make("ShiftLeft"));
          after.push(...release("ShiftLeft"));
        } else if (!shifted) {
          for (const shift of shiftsHeld) {
            before.push(...release(shift));
            after.push(...make(shift));
          }
        }
        return [...before, ...make(code), ...release(code), ...after];
      }
      const pc = pcCode(character.codePointAt(0));
      if (pc < 0) return [];
      const bytes = [...make("AltLeft")];
      for (const digit of String(pc)) {
        const key = keypadDigits[Number(digit)];
        bytes.push(key, key | 0x80);
      }
      return [...bytes, ...release("AltLeft")];
    },
  };
})();
