// Waits on the display that DISPLAY names for the X bell, as a desktop's bell would hear it:
// exits 0 at the first one, 1 when none rang within the seconds given, 2 without a display.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  int event_base = 0;
  int error_base = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, nullptr, &event_base, &error_base, &major, &minor)) return 2;
  XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(display, False);
  // Listening from here on: whoever waits for this line may ring.
  std::puts("listening");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XkbEventCode &&
          reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
        std::puts("bell");
        std::fflush(stdout);
        XCloseDisplay(display);
        return 0;
      }
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    poll(&wait, 1, 100);
  }
  XCloseDisplay(display);
  return 1;
}
