// The web page's program: the run time and the viewer on a thread of their own (a worker) for as
// long as the page is open, and the calls that the page's script makes on its own thread: a
// run asked for, the keys struck, the screen drawn, the screen as the screenshots take it.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/text/text_left_on_screen.h"
#include "host/web/page_runs.h"
#include "host/web/page_screen.h"
#include "services/display/code_page_437.h"
#include "services/display/screen_image.h"
#include "services/keyboard/scan_code.h"
#include "viewer/viewer_state.h"

namespace {

kelto::PageRuns* the_runs = nullptr;
kelto::PageScreen* the_screen = nullptr;
std::string the_answer;
std::vector<uint8_t> the_image;

}  // namespace

extern "C" {

// Asks for a new run, with the file `name` of `size` bytes at `bytes` put on the drive and its
// DOS name typed at the name prompt, or with the prompt alone when `name` is null.
EMSCRIPTEN_KEEPALIVE void kelto_start(const char* name, const uint8_t* bytes, int size) {
  if (name == nullptr) return the_runs->Start(std::nullopt);
  the_runs->Start(kelto::PickedFile{
      name, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))});
}

// What a viewing can show of a file: blocks 1 to 58, the position of block 59 being the overflow
// that ends every viewing. The page puts no more of a file on the drive.
EMSCRIPTEN_KEEPALIVE int kelto_viewed_bytes() {
  return 58 * kelto::kBlockSize;
}

// The runs begun so far, and the name typed for the file of the last one ("" for none).
EMSCRIPTEN_KEEPALIVE int kelto_runs_begun() {
  return static_cast<int>(the_runs->runs_begun());
}
EMSCRIPTEN_KEEPALIVE const char* kelto_typed_name() {
  the_answer = the_runs->typed_name();
  return the_answer.c_str();
}

// The scancode bytes of one key.
EMSCRIPTEN_KEEPALIVE void kelto_strike(const uint8_t* bytes, int count) {
  the_runs->Strike(std::span<const uint8_t>(bytes, static_cast<size_t>(count)));
}

// The keys the page has buttons for, as the PC sends them: 0 a page key (Space), 1 Ctrl+Break,
// 2 Ctrl+Num Lock (the pause), 3 Ctrl+PrtSc (the printer's echo).
EMSCRIPTEN_KEEPALIVE void kelto_strike_button(int button) {
  kelto::scan::Bytes bytes;
  switch (button) {
    case 0:
      bytes = kelto::scan::Tap(kelto::ScanCode::kSpace);
      break;
    case 1:
      bytes = kelto::scan::CtrlBreak();
      break;
    case 2:
      bytes = kelto::scan::CtrlNumLock();
      break;
    case 3:
      bytes = kelto::scan::CtrlPrtSc();
      break;
    default:
      return;
  }
  the_runs->Strike(bytes);
}

// The PC's character code of a Unicode code point, -1 where the PC's set has none.
EMSCRIPTEN_KEEPALIVE int kelto_pc_code(int point) {
  for (int code = 1; code < 0x100; ++code) {
    if (kelto::kCodePage437[static_cast<size_t>(code)] == static_cast<char32_t>(point)) return code;
  }
  return -1;
}

// Where the screen stands in the canvas: x, y, width, height in device pixels.
EMSCRIPTEN_KEEPALIVE int kelto_area(int part) {
  const kelto::ShownArea& area = the_screen->area();
  const int parts[] = {area.x, area.y, area.width, area.height};
  return part >= 0 && part < 4 ? parts[part] : 0;
}

// One animation frame at a canvas of `width` × `height` device pixels: 0 when the pixels at
// kelto_pixels() changed and show every change so far, 1 when they stay as they were and show
// every change so far, 2 when they stay as they were and changes wait for their frame.
EMSCRIPTEN_KEEPALIVE int kelto_frame(int width, int height) {
  if (width != the_screen->width() || height != the_screen->height()) {
    the_screen->Resize(width, height);
  }
  auto shown = kelto::PageScreen::Shown::kAsWere;
  const auto now = kelto::PageScreen::Clock::now();
  the_runs->WithScreen(
      [&](const kelto::DisplayState& screen) { shown = the_screen->Frame(screen, now); });
  return static_cast<int>(shown);
}

EMSCRIPTEN_KEEPALIVE const uint8_t* kelto_pixels() {
  return the_screen->pixels();
}

// Beeps sounded since the last call.
EMSCRIPTEN_KEEPALIVE int kelto_beeps() {
  uint32_t beeps = 0;
  the_runs->WithScreen(
      [&](const kelto::DisplayState& screen) { beeps = the_screen->TakeBeeps(screen); });
  return static_cast<int>(beeps);
}

// The runs ended so far, whether one goes on, and the pages the current one has shown.
EMSCRIPTEN_KEEPALIVE int kelto_runs_ended() {
  return static_cast<int>(the_runs->runs_ended());
}
EMSCRIPTEN_KEEPALIVE int kelto_running() {
  return the_runs->running() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int kelto_pages_shown() {
  return the_runs->pages_shown();
}
// Whether the program sleeps until a key comes (at a prompt, paused).
EMSCRIPTEN_KEEPALIVE int kelto_waits() {
  bool waits = false;
  the_runs->WithScreen([&](const kelto::DisplayState& screen) {
    waits = screen.program_waits.load(std::memory_order_acquire);
  });
  return waits ? 1 : 0;
}
// The name the viewed file was opened by, as typed.
EMSCRIPTEN_KEEPALIVE const char* kelto_viewed_name() {
  the_answer = the_runs->viewed_name();
  return the_answer.c_str();
}

// The screen's text rows, in either mode, as UTF-8 lines.
EMSCRIPTEN_KEEPALIVE const char* kelto_screen_text() {
  the_answer.clear();
  the_runs->WithScreen(
      [&](const kelto::DisplayState& screen) { the_answer = kelto::TextRowsOnScreen(screen); });
  return the_answer.c_str();
}

// What the screen said last, once the run has ended: the text rows that the start mode cleared
// at the end ("End of File!!", "*Break*", a report), for the page to leave readable. Empty while
// a run goes on.
EMSCRIPTEN_KEEPALIVE const char* kelto_text_left() {
  the_answer.clear();
  the_runs->WithScreen([&](const kelto::DisplayState& screen) {
    if (!the_runs->running()) the_answer = kelto::TextRowsOf(screen.text_before_restore);
  });
  return the_answer.c_str();
}

// Ends the run that goes on and draws `pages` pages on the program thread as bench/page_bench
// draws them; kelto_page_time_ns() then gives the mean time of one (0 until they are drawn).
EMSCRIPTEN_KEEPALIVE void kelto_measure_pages(int pages) {
  the_runs->MeasurePages(pages);
}
EMSCRIPTEN_KEEPALIVE double kelto_page_time_ns() {
  return static_cast<double>(the_runs->page_time().count());
}

// The screen as the screenshots take it: 640 × 350 RGBA bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* kelto_screen_image() {
  the_image.assign(
      static_cast<size_t>(kelto::ScreenImage::kWidth) * kelto::ScreenImage::kHeight * 4, 0xFF);
  the_runs->WithScreen([&](const kelto::DisplayState& screen) {
    const kelto::ScreenImage image = kelto::RenderScreen(screen);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      the_image[4 * i] = image.pixels[i].red;
      the_image[4 * i + 1] = image.pixels[i].green;
      the_image[4 * i + 2] = image.pixels[i].blue;
    }
  });
  return the_image.data();
}

}  // extern "C"

int main() {
  the_runs = new kelto::PageRuns;
  the_screen = new kelto::PageScreen;
  // The program thread stands beside the page's for as long as the page is open; main returns,
  // and the page's thread goes back to the browser's events.
  std::thread([] { the_runs->Serve(); }).detach();
  EM_ASM(Module.keltoReady && Module.keltoReady());
  return 0;
}
