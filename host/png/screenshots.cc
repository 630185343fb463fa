/*
 * Numbers the key waits and passes each screen, and the one at the end, to the writer under its
 * file name.
 */
#include "host/png/screenshots.h"

#include <cstdio>
#include <stdexcept>

namespace kelto {

std::string Screenshots::PageFileName(int page) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%02d.png", page);
  return name;
}

void Screenshots::KeyWaitBegins(const DisplayState& screen) {
  // Counted before the write, so a failed page still uses up its number.
  Take(screen, PageFileName(++pages_));
}

void Screenshots::StartModeAboutToBeRestored(const DisplayState& screen) {
  Take(screen, "exit.png");
}

void Screenshots::Take(const DisplayState& screen, const std::string& name) {
  try {
    write_(directory_ / name, screen);
  } catch (const std::runtime_error& error) {
    // Later failures are silent, but their writes are still tried.
    if (failure_reported_) return;
    failure_reported_ = true;
    std::fprintf(stderr, "kelto: cannot write a screenshot: %s\n", error.what());
  }
}

}  // namespace kelto
