#include "host/window/window_presenter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "host/text/shell_quoted.h"
#include "host/window/pc_key_of_scancode.h"
#include "host/window/screen_pixels.h"
#include "host/window/shown_area.h"
#include "host/window/window_icon.h"

// Last: Xlib's macros (CursorShape among them) would stand for names of ours.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelto {
namespace {

// Xlib's handlers are the process's own, not a connection's: they find the one window here.
WindowPresenter* the_window = nullptr;
// Where the device thread's call into SDL or Xlib that is running now goes back to when the
// connection is found lost inside it (see Guarded); null outside such a call.
std::jmp_buf* connection_lost_jump = nullptr;

// The errors that name a resource the server does not have (any more): a window destroyed by
// someone else (a window manager's kill, `xdotool windowclose`) fails every request that still
// names it or its pieces, and SDL, tearing down or resizing its surface, asks after them.
bool IsAboutAResourceGone(const XErrorEvent& error) {
  switch (error.error_code) {
    case BadWindow:
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadDrawable:
    case BadColor:
    case BadGC:
      return true;
    default:
      return false;
  }
}

// No X error ends the program by itself, as Xlib's handler and SDL's after it would (with
// exit(), on the device thread, while the program runs on its own): one about a resource that is
// gone is expected, and when it names the window, the window's end; any other is told once.
int OnXError(Display*, XErrorEvent* error) {
  if (the_window == nullptr) return 0;
  if (!IsAboutAResourceGone(*error)) {
    the_window->TellXError(error->error_code, error->request_code);
  } else if (the_window->IsOwnWindow(error->resourceid)) {
    the_window->WindowGone();
  }
  return 0;
}

int OnXIoError(Display*) {
  if (the_window != nullptr) the_window->ConnectionLost();
  return 0;
}

// Instead of Xlib's exit. Were this to return, Xlib would go on inside the call that met the
// loss, with a connection that it has given up and a display lock that it has already let go
// of (and lets go of once more). The call is left instead: back to where the device thread
// went into SDL or Xlib, and nothing of the connection is touched again. The program ends as
// it ends when the window is closed.
void OnXIoErrorExit(Display*, void*) {
  if (connection_lost_jump != nullptr) std::longjmp(*connection_lost_jump, 1);
}

// As when the window is not built: the display asked for is not there, and nothing happens.
constexpr int kNoWindowExitCode = 2;

// How often a sounding tone is looked at.
constexpr std::chrono::milliseconds kToneLook{50};

// Without a server to talk to, SDL says its X11 driver is "not available", which reads like a
// missing library: the library is there, the server is not.
[[noreturn]] void RefuseWithoutServer() {
  const char* name = std::getenv("DISPLAY");
  if (Display* probe = XOpenDisplay(nullptr); probe != nullptr) {
    XCloseDisplay(probe);
    throw PresenterError(std::string("kelto: cannot open the window: the X display refused SDL (") +
                             SDL_GetError() + ")",
                         kNoWindowExitCode);
  }
  const std::string where =
      name == nullptr || *name == '\0'
          ? std::string("DISPLAY is not set")
          : "no X server answers at DISPLAY=" + ShellQuoted(name, Quoting::kWhereNeeded);
  throw PresenterError("kelto: cannot open the window: " + where +
                           " (--display=terminal or --display=none view without one)",
                       kNoWindowExitCode);
}

[[noreturn]] void Refuse(const char* what) {
  throw PresenterError(
      std::string("kelto: cannot open the window: ") + what + " (" + SDL_GetError() + ")",
      kNoWindowExitCode);
}

}  // namespace

WindowPresenter::WindowPresenter(const PresenterSetup& setup)
    : screen_(*setup.screen),
      link_(*setup.link),
      loop_(screen_, {.one_picture_a_frame = true}),
      title_(screen_, setup.shown) {}

WindowPresenter::~WindowPresenter() {
  if (the_window == this) the_window = nullptr;
}

void WindowPresenter::Open() {
  // SIGINT and SIGTERM keep their meaning; the events come from the X connection that the
  // device thread sleeps on; the screen saver may come as it would over any other program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Drawn by SDL itself and shown through X's shared memory: no graphics driver loaded at every
  // start, and none of its threads.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a session bus, the D-Bus library that SDL asks for one would start a bus of its own
  // (dbus-launch) from inside this process, and leave it running: none is there, so none is
  // looked for.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  // The name the desktop knows the program by (WM_CLASS), whichever of its files runs.
  setenv("SDL_VIDEO_X11_WMCLASS", "kelto", 1);
  SDL_SetHint(SDL_HINT_APP_NAME, "kelto");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) RefuseWithoutServer();
  video_started_ = true;
  // The characters come from the user's layout and input method (LayoutKeys).
  SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
  SDL_StartTextInput();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

  SDL_Rect usable{0, 0, kStepWidth, kStepHeight + 64};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int steps = StartSteps(usable.w, usable.h);
  window_ = SDL_CreateWindow("kelto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kStepWidth * steps, kStepHeight * steps, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) Refuse("no window");
  SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  // Drawn into the window's own surface, which keeps what is drawn: a blinking cursor then
  // costs the copy of its cell, not of the whole screen.
  if (SDL_GetWindowSurface(window_) == nullptr) Refuse("no window surface");

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
    Refuse("not an X11 window");
  }
  x_display_ = info.info.x11.display;
  x_window_ = info.info.x11.window;
  XClassHint class_hint{const_cast<char*>("kelto"), const_cast<char*>("kelto")};
  XSetClassHint(x_display_, x_window_, &class_hint);
  SetIcon();
  the_window = this;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  XSetIOErrorExitHandler(x_display_, OnXIoErrorExit, nullptr);

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
      mode.refresh_rate > 0) {
    loop_.set_frame(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                    mode.refresh_rate);
  }
  if (!loop_.usable()) {
    throw PresenterError("kelto: cannot open the window: no eventfd", kNoWindowExitCode);
  }
  blink_start_ = Clock::now();
}

void WindowPresenter::Ring() {
  loop_.Ring();
}

void WindowPresenter::Stop() {
  loop_.Stop();
}

template <typename Call>
bool WindowPresenter::Guarded(const Call& call) {
  if (connection_lost_) return false;
  std::jmp_buf jump;
  std::jmp_buf* const outer = connection_lost_jump;
  if (setjmp(jump) != 0) {
    connection_lost_jump = outer;
    return false;
  }
  connection_lost_jump = &jump;
  call();
  connection_lost_jump = outer;
  return true;
}

void WindowPresenter::TellXError(unsigned char error_code, unsigned char request_code) {
  if (x_error_told_) return;
  x_error_told_ = true;
  char text[160] = "";
  XGetErrorText(x_display_, error_code, text, sizeof text);
  char request[80] = "";
  const std::string number = std::to_string(request_code);
  XGetErrorDatabaseText(x_display_, "XRequest", number.c_str(), number.c_str(), request,
                        sizeof request);
  std::fprintf(stderr, "kelto: the X server refused a request of the window: %s, in %s\n", text,
               request);
}

void WindowPresenter::ConnectionLost() {
  if (connection_lost_) return;
  connection_lost_ = true;
  std::fprintf(stderr, "kelto: the connection to the display %s was lost\n",
               ShellQuoted(XDisplayString(x_display_), Quoting::kWhereNeeded).c_str());
}

void WindowPresenter::Run() {
  loop_.Run(*this);
}

void WindowPresenter::TakeQueued() {
  SDL_Event event;
  bool polled = false;
  while (Guarded([&] { polled = SDL_PollEvent(&event) != 0; }) && polled) Handle(event);
  layout_keys_.Settle();
  if (Showing()) UpdateTitle();
}

void WindowPresenter::Tend(Clock::time_point) {
  tone_sounds_ = speaker_.Rest();
  // Any call into Xlib above may have found the connection gone.
  if (connection_lost_ || window_gone_ || closed_) {
    if (!end_asked_) link_.EndAtOnce(connection_lost_ ? 1 : 0);
    end_asked_ = true;
  }
}

void WindowPresenter::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      // Without a window manager nobody holds the window to its minimum size but the window.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
          (event.window.data1 < kMinimumWidth || event.window.data2 < kMinimumHeight)) {
        SDL_SetWindowSize(window_, std::max(event.window.data1, kMinimumWidth),
                          std::max(event.window.data2, kMinimumHeight));
      }
      redraw_ = true;
      break;
    case SDL_KEYDOWN:
      layout_keys_.KeyDown(event.key.keysym.scancode, event.key.repeat != 0, event.key.keysym.mod,
                           event.key.keysym.sym, *this);
      break;
    case SDL_KEYUP:
      layout_keys_.KeyUp(event.key.keysym.scancode, event.key.keysym.mod, *this);
      break;
    case SDL_TEXTINPUT:
      layout_keys_.Text(event.text.text, static_cast<uint16_t>(SDL_GetModState()), *this);
      break;
    case SDL_SYSWMEVENT: {
      const XEvent& x = event.syswm.msg->msg.x11.event;
      if (x.type == DestroyNotify && x.xdestroywindow.window == x_window_) window_gone_ = true;
      break;
    }
    default:
      break;
  }
}

void WindowPresenter::Stroke(std::span<const uint8_t> scancodes) {
  link_.StrikeKeys(scancodes);
}

void WindowPresenter::Bell() {
  if (speaker_.Beep()) {
    tone_sounds_ = true;
  } else if (Showing()) {
    Guarded([&] { XBell(x_display_, 0); });
  }
}

void WindowPresenter::SetIcon() {
  std::vector<uint32_t> pixels = WindowIconPixels(kWindowIconSize);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                         kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool WindowPresenter::CursorLit(Clock::time_point now) const {
  return CursorLitAt(std::chrono::duration_cast<std::chrono::milliseconds>(now - blink_start_));
}

bool WindowPresenter::Stale(Clock::time_point now) {
  const bool cursor = !ShownCursorRows(screen_).empty();
  const bool lit = cursor && CursorLit(now);
  return redraw_ || cursor != cursor_drawn_ || lit != cursor_drawn_lit_;
}

// Set here rather than through SDL, which converts through the process's locale: the program
// keeps the C locale, in which the dash would not survive. WM_NAME, Latin-1 by definition, gets
// a hyphen.
void WindowPresenter::UpdateTitle() {
  if (!title_.Changed()) return;
  const std::string title = title_.Title();
  const std::string plain_title = title_.Title(TitleCharacters::kLatin1);
  const auto bytes = [](const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
  };
  Guarded([&] {
    XChangeProperty(x_display_, x_window_, XInternAtom(x_display_, "_NET_WM_NAME", False),
                    XInternAtom(x_display_, "UTF8_STRING", False), 8, PropModeReplace, bytes(title),
                    static_cast<int>(title.size()));
    XChangeProperty(x_display_, x_window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    bytes(plain_title), static_cast<int>(plain_title.size()));
  });
}

bool WindowPresenter::Present(Clock::time_point now, bool changed) {
  bool drawn = false;
  Guarded([&] { drawn = Draw(now, changed); });
  return drawn;
}

bool WindowPresenter::Draw(Clock::time_point now, bool changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr) return false;
  const bool cursor = !ShownCursorRows(screen_).empty();
  const bool lit = cursor && CursorLit(now);
  const bool blink_only = !changed && !redraw_ && cursor && cursor_drawn_ &&
                          screen_.cursor_row == cursor_drawn_row_ &&
                          screen_.cursor_column == cursor_drawn_column_ &&
                          screen_.cursor_shape.load() == cursor_drawn_shape_ &&
                          surface->w == surface_drawn_width_ && surface->h == surface_drawn_height_;
  redraw_ = false;
  cursor_drawn_ = cursor;
  cursor_drawn_lit_ = lit;
  cursor_drawn_row_ = screen_.cursor_row;
  cursor_drawn_column_ = screen_.cursor_column;
  cursor_drawn_shape_ = screen_.cursor_shape.load();
  surface_drawn_width_ = surface->w;
  surface_drawn_height_ = surface->h;
  if (blink_only) {
    const PixelRect cell = DrawCursorCell(screen_, lit, drawn_.data(), kCanvasWidth);
    const PixelRect shown = ShowPart(surface, cell);
    const SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  } else {
    DrawScreen(screen_, lit, drawn_.data(), kCanvasWidth);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    ShowPart(surface, {0, 0, kCanvasWidth, kCanvasHeight});
    SDL_UpdateWindowSurface(window_);
  }
  return true;
}

PixelRect WindowPresenter::ShowPart(SDL_Surface* surface, const PixelRect& part) {
  const ShownArea area = ShownAreaIn(surface->w, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
  // The screen's pixels are 0xAARRGGBB words: a surface of that layout takes them as they are.
  const SDL_PixelFormat& format = *surface->format;
  const bool same_layout = format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u &&
                           format.Gmask == 0x0000FF00u && format.Bmask == 0x000000FFu;
  PixelRect shown;
  if (same_layout) {
    shown =
        CopyScaled(drawn_.data(), kCanvasWidth, part, area, static_cast<uint32_t*>(surface->pixels),
                   surface->pitch / static_cast<int>(sizeof(uint32_t)));
  } else {
    converted_.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    shown = CopyScaled(drawn_.data(), kCanvasWidth, part, area, converted_.data(), surface->w);
    for (int y = shown.y; y < shown.y + shown.height; ++y) {
      for (int x = shown.x; x < shown.x + shown.width; ++x) {
        const uint32_t argb = converted_[static_cast<size_t>(y) * surface->w + x];
        const Uint32 pixel = SDL_MapRGB(&format, static_cast<Uint8>(argb >> 16),
                                        static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb));
        auto* row =
            static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        SDL_memcpy(row + x * format.BytesPerPixel, &pixel, format.BytesPerPixel);
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return shown;
}

bool WindowPresenter::AddWaits(DeviceWaits& waits) {
  // A tone that sounds is looked after until it ends, when the sound device may rest.
  if (tone_sounds_) waits.Until(waits.now() + kToneLook);
  if (connection_lost_) return true;
  if (Showing() && cursor_drawn_) {
    const auto since_start =
        std::chrono::duration_cast<std::chrono::milliseconds>(waits.now() - blink_start_);
    waits.Until(waits.now() + UntilCursorBlinks(since_start));
  }
  // Events that Xlib has already read would wait in its queue, unseen by poll(); and the
  // connection may be found gone right here.
  int queued = 0;
  if (!Guarded([&] { queued = XEventsQueued(x_display_, QueuedAfterFlush); }) || queued > 0) {
    return false;
  }
  waits.Add(ConnectionNumber(x_display_), POLLIN);
  return true;
}

void WindowPresenter::Close() {
  speaker_.Close();
  if (video_started_ && !connection_lost_) {
    // The errors of a window that someone else destroyed arrive here, while they are expected.
    const bool quit = Guarded([&] {
      if (window_ != nullptr) SDL_DestroyWindow(window_);
      if (x_display_ != nullptr) XSync(x_display_, False);
      SDL_Quit();
    });
    if (quit) {
      XSetErrorHandler(nullptr);
      XSetIOErrorHandler(nullptr);
    }
  }
  // After a lost connection nothing of it is touched again: the process is about to end.
  video_started_ = false;
  the_window = nullptr;
}

}  // namespace kelto

extern "C" __attribute__((visibility("default"))) kelto::Presenter* KeltoCreatePresenter(
    const kelto::PresenterSetup* setup) {
  return new kelto::WindowPresenter(*setup);
}
