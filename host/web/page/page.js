// The page: the PC's screen on the canvas, the keyboard, the file picked or dropped, the
// buttons, the beep. The program runs in kelto.js and kelto.wasm, on a thread of its own.
"use strict";

const page = {
  canvas: document.getElementById("screen"),
  status: document.getElementById("status"),
  left: document.getElementById("left"),
  notice: document.getElementById("notice"),
  again: document.getElementById("again"),
  fileInput: document.getElementById("file"),
  drop: document.getElementById("drop"),
  save: document.getElementById("save"),
};
// What the page tells its tests, and anyone who asks: set as the program goes on.
// pageDrawn is the count of pages shown when the screen was last drawn, so that page N is on the
// canvas whole once it is N; the times are the page's performance.now().
window.kelto = {
  ready: false, framesDrawn: 0, runsEnded: 0, pagesShown: 0, running: false, pageDrawn: 0,
  pageDrawnAt: 0, fileOpenedAt: 0, keyAt: 0,
};

function showNotice(title, text) {
  page.notice.hidden = false;
  // Nothing the controls would do can happen.
  document.getElementById("controls").hidden = true;
  page.notice.querySelector("h2").textContent = title;
  page.notice.querySelector("p").textContent = text;
}

// Threads share memory only on a cross-origin isolated page; without them the program cannot
// run beside the page, so the page says why instead of showing a blank screen.
if (!window.crossOriginIsolated) {
  showNotice(
    "This page cannot run here",
    "kelto runs its program on a thread of its own beside the page, and a browser gives " +
      "threads shared memory only on a page that is served cross-origin isolated: with the " +
      "headers Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: " +
      "require-corp. Serve this folder with scripts/serve-web.sh, or from a server that sends " +
      "those two headers." + (location.protocol === "file:" ? " (A page opened as a file " +
        "never is.)" : ""));
} else {
  startProgram();
}

function startProgram() {
  let api = null;
  const bytesOnHeap = (bytes) => {
    const at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    return at;
  };
  const strike = (bytes) => {
    if (!api || bytes.length === 0) return;
    const at = bytesOnHeap(bytes);
    api.strike(at, bytes.length);
    Module._free(at);
  };

  // Files picked or dropped, by the names they have on the drive.
  const picked = new Map();

  // ---- The screen ----
  const context = page.canvas.getContext("2d", { alpha: false });
  let image = null;
  function frame() {
    const ratio = window.devicePixelRatio || 1;
    const box = page.canvas.parentElement.getBoundingClientRect();
    const width = Math.max(1, Math.floor(box.width * ratio));
    const height = Math.max(1, Math.floor(box.height * ratio));
    if (page.canvas.width !== width || page.canvas.height !== height) {
      page.canvas.width = width;
      page.canvas.height = height;
      page.canvas.style.width = width / ratio + "px";
      page.canvas.style.height = height / ratio + "px";
      image = null;
    }
    // The pages shown before the frame, so that once it shows every change, it shows them.
    const pagesBefore = api.pagesShown();
    const shown = api.frame(width, height);
    if (shown === 0 || !image) {
      if (!image) image = context.createImageData(width, height);
      image.data.set(Module.HEAPU8.subarray(api.pixels(), api.pixels() + width * height * 4));
      context.putImageData(image, 0, 0);
      window.kelto.framesDrawn += 1;
    }
    if (shown !== 2 && pagesBefore !== window.kelto.pageDrawn) {
      window.kelto.pageDrawn = pagesBefore;
      window.kelto.pageDrawnAt = performance.now();
    }
    const beeps = api.beeps();
    if (beeps > 0) beep();
    tellState();
    requestAnimationFrame(frame);
  }

  // ---- What the page says beside the screen ----
  let said = "";
  let shownEnd = 0;
  function tellState() {
    notePicked();
    const running = api.running() === 1;
    const runsEnded = api.runsEnded();
    const pages = api.pagesShown();
    Object.assign(window.kelto, { running, runsEnded, pagesShown: pages });
    page.again.hidden = running || runsEnded === 0;
    if (runsEnded !== shownEnd) {
      shownEnd = runsEnded;
      page.left.textContent = running ? "" : window.kelto.textLeft().replace(/\n+$/, "");
    }
    if (running && page.left.textContent) page.left.textContent = "";
    let text;
    const name = api.viewedName();
    if (!running && runsEnded > 0) {
      text = "The program has ended. Start again, or open a file.";
    } else if (pages > 0 && name) {
      const first = 572 * (pages - 1);
      const known = picked.get(name.toUpperCase());
      const size = known ? known.size : 0;
      const original = known && known.original.toUpperCase() !== name.toUpperCase()
        ? ` (${known.original})` : "";
      text = `${name}${original}: page ${pages} shows bytes ` +
        `${first.toLocaleString("en")} to ${(first + 571).toLocaleString("en")}` +
        (size > 0 ? ` of ${size.toLocaleString("en")}` : "") +
        (first >= size ? " (past the end: blank)" : "");
    } else {
      text = "Type a file's name at the prompt, or open one. Files stay on the drive while " +
        "the page is open; nothing leaves the browser.";
    }
    if (text !== said) {
      said = text;
      page.status.textContent = text;
    }
  }

  // ---- The beep: the PC speaker's tone, once sound is allowed (after a key or a tap) ----
  let audio = null;
  function allowSound() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume();
  }
  function beep() {
    if (!audio || audio.state !== "running") return;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 896;
    gain.gain.value = 0.05;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.15);
  }

  // ---- Keys ----
  const held = new Set();  // the physical keys whose press the PC was sent
  const shiftsHeld = () => ["ShiftLeft", "ShiftRight"].filter((code) => held.has(code));
  // The browser's own shortcuts for leaving the page, the tab or the window keep working.
  function leavesPage(event) {
    const ctrl = event.ctrlKey || event.metaKey;
    const leaving = ["KeyW", "KeyT", "KeyN", "KeyQ", "Tab", "PageUp", "PageDown"];
    if (ctrl && leaving.includes(event.code)) return true;
    return event.altKey && ["ArrowLeft", "ArrowRight", "F4"].includes(event.code);
  }
  function onKeyDown(event) {
    if (event.isComposing || leavesPage(event)) return;
    event.preventDefault();
    allowSound();
    window.kelto.keyAt = performance.now();
    const ctrl = event.ctrlKey;
    const code = event.code;
    // Ctrl+Break, and the terminal's stand-ins for keyboards without Pause: Ctrl+6 (Ctrl+^)
    // is Ctrl+Break, Ctrl+/ (Ctrl+_) Ctrl+Num Lock.
    if (code === "Pause" || event.key === "Pause" || event.key === "Cancel") {
      return strike(held.has("ControlLeft") || held.has("ControlRight")
        ? [0xe0, 0x46, 0xe0, 0xc6] : [0xe1, 0x1d, 0x45, 0xe1, 0x9d, 0xc5]);
    }
    if (ctrl && (code === "Digit6" || event.key === "^")) return api.button(1);
    if (ctrl && (code === "Slash" || event.key === "_")) return api.button(2);
    if (code === "PrintScreen") return;  // sent whole when let go, as many systems report it
    if (event.key === "AltGraph") return;  // the layout's own shift for its characters
    const character = [...event.key].length === 1 ? event.key : null;
    if (character && !ctrl && !event.altKey) {
      const shifted = shiftsHeld().length > 0;
      const usCharacter = PcKeys.usCharacter(code, shifted);
      const sameKey = usCharacter !== null && (usCharacter === character ||
        (code.startsWith("Key") && usCharacter.toLowerCase() === character.toLowerCase()));
      if (!sameKey && !code.startsWith("Numpad")) {
        held.delete(code);
        return strike(PcKeys.typingBytes(character, shiftsHeld(), api.pcCode));
      }
    }
    if (!PcKeys.has(code)) return;
    held.add(code);
    strike(PcKeys.make(code));
  }
  function onKeyUp(event) {
    if (leavesPage(event)) return;
    event.preventDefault();
    if (event.code === "PrintScreen") {
      const shiftOrCtrl = held.has("ControlLeft") || held.has("ControlRight") ||
        shiftsHeld().length > 0;
      const alt = held.has("AltLeft") || held.has("AltRight");
      if (alt) return strike([0x54, 0xd4]);
      return strike(shiftOrCtrl ? [0xe0, 0x37, 0xe0, 0xb7]
        : [0xe0, 0x2a, 0xe0, 0x37, 0xe0, 0xb7, 0xe0, 0xaa]);
    }
    if (!held.delete(event.code)) return;
    strike(PcKeys.release(event.code));
  }
  // Keys still down when the page loses the keyboard are let go, so that none stays held.
  function releaseAll() {
    for (const code of held) strike(PcKeys.release(code));
    held.clear();
  }

  // ---- Files ----
  // The first bytes of a picked file, as many as a viewing can show, go onto the drive.
  let pending = null;  // the file picked last, until its run has begun
  async function openFile(file) {
    if (!file) return;
    window.kelto.fileOpenedAt = performance.now();
    const bytes = new Uint8Array(await file.slice(0, api.viewedBytes()).arrayBuffer());
    const nameLength = Module.lengthBytesUTF8(file.name) + 1;
    const name = Module._malloc(nameLength);
    Module.stringToUTF8(file.name, name, nameLength);
    const at = bytesOnHeap(bytes);
    pending = { original: file.name, size: file.size, after: api.runsBegun() };
    api.start(name, at, bytes.length);
    Module._free(at);
    Module._free(name);
    page.canvas.focus();
  }
  // Once the run of a picked file has begun, the name typed for it tells the file by its DOS name.
  function notePicked() {
    if (!pending || api.runsBegun() <= pending.after) return;
    const typed = Module.UTF8ToString(Module._kelto_typed_name());
    if (typed) picked.set(typed.toUpperCase(), pending);
    pending = null;
  }

  function connect() {
    api = {
      start: Module._kelto_start,
      viewedBytes: Module._kelto_viewed_bytes,
      runsBegun: Module._kelto_runs_begun,
      strike: Module._kelto_strike,
      button: Module._kelto_strike_button,
      frame: Module._kelto_frame,
      pixels: Module._kelto_pixels,
      beeps: Module._kelto_beeps,
      running: Module._kelto_running,
      runsEnded: Module._kelto_runs_ended,
      pagesShown: Module._kelto_pages_shown,
      viewedName: () => Module.UTF8ToString(Module._kelto_viewed_name()),
      pcCode: Module._kelto_pc_code,
      area: () => [0, 1, 2, 3].map((part) => Module._kelto_area(part)),
      screenImage: Module._kelto_screen_image,
    };
    window.kelto.screenText = () => Module.UTF8ToString(Module._kelto_screen_text());
    // What one page's drawing costs here, as bench/page_bench measures it natively: in ns.
    window.kelto.measurePages = (pages) => Module._kelto_measure_pages(pages);
    window.kelto.pageTimeNs = () => Module._kelto_page_time_ns();
    window.kelto.waits = () => Module._kelto_waits() === 1;
    window.kelto.textLeft = () => Module.UTF8ToString(Module._kelto_text_left());
    window.kelto.area = api.area;
    window.kelto.ready = true;

    page.canvas.addEventListener("keydown", onKeyDown);
    page.canvas.addEventListener("keyup", onKeyUp);
    page.canvas.addEventListener("blur", releaseAll);
    // A tap or a click on the screen strikes a key, as the page key button does.
    page.canvas.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      allowSound();
      page.canvas.focus();
      api.button(0);
    });
    for (const button of document.querySelectorAll("button[data-key]")) {
      button.addEventListener("click", () => {
        allowSound();
        api.button(Number(button.dataset.key));
        page.canvas.focus();
      });
    }
    page.fileInput.addEventListener("change", () => openFile(page.fileInput.files[0]));
    page.drop.addEventListener("dragover", (event) => {
      event.preventDefault();
      page.drop.classList.add("over");
    });
    page.drop.addEventListener("dragleave", () => page.drop.classList.remove("over"));
    page.drop.addEventListener("drop", (event) => {
      event.preventDefault();
      page.drop.classList.remove("over");
      openFile(event.dataTransfer.files[0]);
    });
    page.again.addEventListener("click", () => {
      api.start(0, 0, 0);
      page.canvas.focus();
    });
    page.save.addEventListener("click", saveScreen);

    api.start(0, 0, 0);
    page.canvas.focus();
    requestAnimationFrame(frame);
  }

  // The screen as the screenshots take it: 640 × 350, on a canvas of its own.
  function screenCanvas() {
    const at = api.screenImage();
    const picture = new ImageData(640, 350);
    picture.data.set(Module.HEAPU8.subarray(at, at + 640 * 350 * 4));
    const canvas = document.createElement("canvas");
    canvas.width = 640;
    canvas.height = 350;
    canvas.getContext("2d").putImageData(picture, 0, 0);
    return canvas;
  }
  function saveScreen() {
    screenCanvas().toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = `kelto-page-${String(window.kelto.pagesShown).padStart(2, "0")}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, "image/png");
  }
  window.kelto.screenPng = () => screenCanvas().toDataURL("image/png");

  window.Module = {
    keltoReady: connect,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  const script = document.createElement("script");
  script.src = "kelto.js";
  document.body.appendChild(script);
}
